#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/startup/StartupHooks.h"
#include "game/cityscene/CityScene.h"
#include "game/devtools/Register.h"
#include "game/world/WorldScene.h"
#include "platform/devtools/AutomationServer.h"
#include "support/PlainPlayer.h"
#include "support/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

using namespace veldrane;

// Each input is what a test driver sends to the client's automation service, one request a line, over a real socket
// on loopback. A line that is a JSON object is given the service's token, so that requests get past the door; any
// other line goes as it is, and is refused. The client is the one the tests use, with the game's features and a small
// city, in its default scene.
//
// The driver's `sleep` holds the client for as long as it is told, which is what it is for: those requests are left
// out. Whatever else the lines hold, errors may be logged, but nothing may crash, hang, leak or misuse memory.
//
// One client takes every input. Before each, the driver that the last one used hangs up, the pages and popups that it
// opened close, its requests fail and the city stops blinking; an input that showed another scene or moved a camera
// leaves what no reset puts back, and the next input gets a new client. So a finding replays from its file alone.

namespace {

constexpr std::string_view kToken = "fuzzing-driver-token";
constexpr std::size_t kMaxLines = 16;
/// How long a line may wait for its answer before the service counts as hung.
constexpr std::chrono::seconds kPatience{5};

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

/// A client whose automation service listens on a free port, and a driver that connects to it anew for each input.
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
        _port = platform::AutomationServer::GetInstance().port();
        if (_port <= 0)
            std::abort();
        _start = look();
    }
    ~Fixture() {
        hangUp();
        client.activate();
        platform::AutomationServer::GetInstance().stop();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    /// Puts back what the last input changed, and connects the driver. False when the last input left what no reset
    /// reaches: another scene shown, the city's camera moved, or the world map moved while it is not shown.
    bool begin() {
        hangUp();
        protect([] { closeNavStack(); });
        fuzzing::settleLeftovers(client);
        if (const Ref<CityScene> city = CityScene::GetInstance())
            protect([&] {
                city->endBlinkingOnTile();
                city->endAllFlickers();
            });
        // The service hears the last driver hang up, and lets go of it.
        client.frame();
        if (look() != _start)
            return false;
        connect();
        return true;
    }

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
        // The service answers in the frame that polls it; the client's clock moves a frame at a time, as it does
        // between inputs, so that an input finds the client's timers where it would after the same inputs before it.
        std::string received;
        bool answered = false;
        for (const auto until = std::chrono::steady_clock::now() + kPatience; !answered;) {
            if (std::chrono::steady_clock::now() > until)
                break;
            client.frame();
            char buffer[65536];
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count > 0)
                received.append(buffer, static_cast<std::size_t>(count));
            answered = count == 0 || received.find('\n') != std::string::npos;
        }
        client.frames(2);
        return answered && !received.empty();
    }

private:
    /// What of the client an input can change and no reset puts back.
    struct Look {
        std::optional<std::string> scene;
        Vector3f camera;
        double zoom = 0;
        int focus = MapScene::kNoFocus;
        TileLocation world;
        bool operator==(const Look&) const = default;
    };

    Look look() const {
        Look seen{.scene = SceneManager::GetInstance().getActiveSceneName()};
        if (const Ref<CityScene> city = CityScene::GetInstance(); city && city->getCamera()) {
            seen.camera = city->getCamera()->getPosition();
            seen.zoom = city->getCamera()->getOrthoZoomFactor();
            seen.focus = city->focusSlot;
        }
        if (const Ref<WorldScene> world = WorldScene::GetInstance())
            seen.world = world->location;
        return seen;
    }

    void connect() {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(_port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::abort();
    }

    void hangUp() {
        if (_socket >= 0)
            ::close(_socket);
        _socket = -1;
    }

    TestClient client{{.game = true}};
    int _port = 0;
    int _socket = -1;
    Look _start;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Fixture* fixture = &fuzzing::kept<Fixture>();
    if (!fixture->begin()) {
        fuzzing::discardKept<Fixture>();
        fixture = &fuzzing::kept<Fixture>();
        fixture->begin();
    }
    std::size_t lines = 0;
    for (std::size_t at = 0; at < input.size() && lines < kMaxLines; ++lines) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        if (!fixture->send(std::string(input.substr(at, end - at))))
            break;
        at = end + 1;
    }
    return 0;
}
