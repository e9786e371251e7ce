#include "FuzzSeeds.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/StartupHooks.h"
#include "game/devtools/Register.h"
#include "platform/devtools/AutomationServer.h"
#include "support/PlainPlayer.h"
#include "support/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

using namespace veldrane;

// Each input is what a test driver sends to the client's automation service, one request a line, over a real socket
// on loopback. A line that is a JSON object is given the service's token, so that requests get past the door; any
// other line goes as it is, and is refused. The client is the one the tests use, with the game's features and a small
// city, in its default scene.
//
// The driver's `sleep` holds the client for as long as it is told, which is what it is for: those requests are left
// out. Whatever else the lines hold, errors may be logged, but nothing may crash, hang, leak or misuse memory.

namespace {

constexpr std::string_view kToken = "fuzzing-driver-token";
constexpr std::size_t kMaxLines = 16;

constexpr std::string_view kSeeds[] = {
    R"({"type": "call", "function": "dummy"})",
    R"({"type": "call", "function": "getElemValById", "arguments": ["empire_power"]})",
    R"({"type": "call", "function": "clickOnElement", "arguments": ["nav_scene"]})",
    R"({"type": "call", "function": "goToWoldTile", "arguments": ["1,5,137"]})"
    "\n"
    R"({"type": "call", "function": "getCurrentCityLocation"})",
    R"({"type": "call", "function": "moveToCellByID", "arguments": [3]})",
    R"({"type": "call", "function": "setCityLevel", "arguments": [4]})",
    R"({"type": "command", "command": "city/goto_building", "args": "{\"slot\": 1, \"zoom\": 1.5}"})",
    R"({"type": "command", "command": "check_tracked_object", "args": {"name": "ResearchSceneController"}})",
    R"({"type": "snapshot"})",
    R"({"type": "screenshot"})",
};

/// A client whose automation service listens on a free port, and a driver connected to it.
class Fixture {
public:
    Fixture() {
        client.allowLog("");
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.frames(2);
        ZRConfig::set("automation_service_secret"_k, kToken);
        DevTools::Install();
        DeveloperHooks::GetInstance().startAutomationService(0);
        const int port = platform::AutomationServer::GetInstance().port();
        if (port <= 0)
            std::abort();
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::abort();
    }
    ~Fixture() {
        ::close(_socket);
        platform::AutomationServer::GetInstance().stop();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    /// False once the service has hung up.
    bool send(std::string line) {
        if (const std::optional<Value> request = json::decode(line); request && json::isObject(*request)) {
            if ((*request)["function"_k] == "sleep")
                return true;
            Value trusted = *request;
            trusted.set("token"_k, kToken);
            line = json::encode(trusted);
        }
        line += "\n";
        if (::send(_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return false;
        std::string received;
        const bool answered = client.runUntil(
            [&] {
                char buffer[65536];
                const ssize_t count = ::recv(_socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (count > 0)
                    received.append(buffer, static_cast<std::size_t>(count));
                return count == 0 || received.find('\n') != std::string::npos;
            },
            5);
        client.frames(2);
        return answered && !received.empty();
    }

private:
    TestClient client{{.game = true}};
    int _socket = -1;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Fixture fixture;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < input.size() && lines < kMaxLines; ++lines) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        if (!fixture.send(std::string(input.substr(at, end - at))))
            break;
        at = end + 1;
    }
    return 0;
}
