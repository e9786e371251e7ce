#include "Figure.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "game/world/WorldUtils.h"
#include "support/ClientProcess.h"
#include "support/SandboxProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace veldrane::bench {
namespace {

constexpr std::string_view kStarted = "The game has started. Scene: City";
constexpr int kWarmRuns = 3;
/// How long the city runs before its memory is read, so that what loads after the first frame is counted.
constexpr useconds_t kSettleMicroseconds = 3'000'000;
constexpr useconds_t kPollMicroseconds = 2'000;
constexpr double kPatience = 60;

bool hasStarted(const ClientProcess& client) {
    return client.output().find(kStarted) != std::string::npos;
}

/// Starts the client and waits for its first city frame, polling often so that the wait adds little to the time.
double secondsToCity(ClientProcess& client, const std::vector<std::string>& arguments = {}) {
    const auto start = std::chrono::steady_clock::now();
    const auto secondsSoFar = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    client.start(arguments);
    while (!hasStarted(client)) {
        if (!client.isRunning() || secondsSoFar() > kPatience)
            throw ScriptError("The client did not reach the city:\n" + client.output());
        usleep(kPollMicroseconds);
    }
    return secondsSoFar();
}

/// Plays once in the client's home, so that its content is downloaded and cached.
void fillCache(ClientProcess& client) {
    secondsToCity(client);
    if (!client.end(SIGTERM))
        throw ScriptError("The client did not end in order:\n" + client.output());
}

/// The resident set of a process, in MB, from the kernel's account of it.
double residentMegabytes(int processId) {
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    for (std::string line; std::getline(status, line);) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kilobytes) == 1)
            return static_cast<double>(kilobytes) / 1024;
    }
    throw ScriptError("The client's resident memory cannot be read");
}

// The start-up prescribes no minimum time for the splash: the loading bar's steps fill the waits but never hold the
// start back. The optional splash request is turned off, as in every run of the client in tests.
const Figure warm("start.warm", 1.0, [] {
    const SandboxProcess sandbox;
    ClientProcess client(sandbox);
    fillCache(client);
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < kWarmRuns; ++run) {
        best = std::min(best, secondsToCity(client));
        client.end(SIGTERM);
    }
    return best;
});

const Figure memory("city.memory", 150, [] {
    const SandboxProcess sandbox;
    ClientProcess client(sandbox);
    fillCache(client);
    secondsToCity(client);
    usleep(kSettleMicroseconds);
    const double megabytes = residentMegabytes(client.processId());
    client.end(SIGTERM);
    return megabytes;
});

constexpr std::string_view kDriverToken = "bench-driver";
constexpr std::string_view kListening = "AutomationService: listening on 127.0.0.1:";
/// How long the world map rests on each place of the pan, so that the tiles around it are asked for and drawn.
constexpr useconds_t kPanStepMicroseconds = 250'000;
/// Places of the pan, along each side of the province.
constexpr int kPanSteps = 8;

/// Asks the client's automation service, one JSON line a request, one an answer.
class AutomationDriver {
public:
    explicit AutomationDriver(const ClientProcess& client) {
        int port = 0;
        if (!client.waitUntil([&] {
                const std::string output = client.output();
                const std::size_t at = output.find(kListening);
                return at != std::string::npos &&
                       std::sscanf(output.c_str() + at + kListening.size(), "%d", &port) == 1;
            }))
            throw ScriptError("The client's automation service did not start:\n" + client.output());
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw ScriptError("The client's automation service cannot be reached");
    }
    ~AutomationDriver() { ::close(_socket); }
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    /// The function's answer as text; throws when none comes.
    std::string call(std::string_view function, Value arguments = Value::list()) {
        const Value request{
            {"type", "call"}, {"function", function}, {"arguments", arguments}, {"token", kDriverToken}};
        const std::string line = json::encode(request) + "\n";
        if (::send(_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            throw ScriptError("The client's automation service hung up");
        std::string received;
        while (received.find('\n') == std::string::npos) {
            pollfd waiting{.fd = _socket, .events = POLLIN, .revents = 0};
            char buffer[4096];
            const ssize_t count = ::poll(&waiting, 1, static_cast<int>(kPatience * 1000)) == 1
                                      ? ::recv(_socket, buffer, sizeof buffer, 0)
                                      : 0;
            if (count <= 0)
                throw ScriptError(fmt::format("The client did not answer {}", function));
            received.append(buffer, static_cast<std::size_t>(count));
        }
        const Value answer = json::decode(received.substr(0, received.find('\n'))).value_or(Value());
        if (!answer["ok"_k].truthy())
            throw ScriptError(fmt::format("The client refused {}: {}", function, received));
        return answer["answer"_k].text();
    }

private:
    int _socket = -1;
};

std::vector<std::string> automationArguments() {
    return {"-u", "enable_automation_service=true",
            "-u", "automation_service_port=0",
            "-u", "automation_service_secret=\"" + std::string(kDriverToken) + "\""};
}

/// Leaves the city by the bottom bar's scene button and waits for the world map's own buttons.
void enterWorld(AutomationDriver& driver) {
    if (driver.call("clickOnElement", Value::list({"nav_scene"})) != "true")
        throw ScriptError("The city has no scene button");
    const auto start = std::chrono::steady_clock::now();
    while (driver.call("getElemValById", Value::list({"home_btn"})) == "false") {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(static_cast<int>(kPatience)))
            throw ScriptError("The world map did not open");
        usleep(kPollMicroseconds * 50);
    }
}

/// Moves the map over the player's province in rows, from corner to corner, resting on each place. The bar of
/// coordinates must follow, or the figure would measure a map that stood still.
void panAcrossProvince(AutomationDriver& driver) {
    int province = 0;
    int chunk = 0;
    if (std::sscanf(driver.call("getMyChunkID").c_str(), "%dx%d", &chunk, &province) != 2 || province == 0)
        throw ScriptError("The player's city stands nowhere");
    constexpr int kStride = WorldUtils::PROVINCE_WIDTH / kPanSteps;
    std::set<std::string> shown;
    for (int row = 0; row < kPanSteps; ++row) {
        for (int column = 0; column < kPanSteps; ++column) {
            const int x = (row % 2 == 0 ? column : kPanSteps - 1 - column) * kStride + kStride / 2;
            const WorldUtils::ChunkAndTile at = WorldUtils::getIDsFromProvinceCoords(x, row * kStride + kStride / 2, 0);
            driver.call("goToWoldTile", Value::list({fmt::format("{},{},{}", province, at.chunk_id, at.tile_id)}));
            usleep(kPanStepMicroseconds);
            shown.insert(driver.call("getElemValById", Value::list({"coord_x"})) + "," +
                         driver.call("getElemValById", Value::list({"coord_y"})));
        }
    }
    if (shown.size() < kPanSteps * kPanSteps / 2)
        throw ScriptError(fmt::format("The world map stood still: {} places shown", shown.size()));
}

const Figure worldMemory("world.memory", 250, [] {
    const SandboxProcess sandbox;
    ClientProcess client(sandbox);
    fillCache(client);
    secondsToCity(client, automationArguments());
    AutomationDriver driver(client);
    enterWorld(driver);
    panAcrossProvince(driver);
    usleep(kSettleMicroseconds);
    const double megabytes = residentMegabytes(client.processId());
    client.end(SIGTERM);
    return megabytes;
});

} // namespace
} // namespace veldrane::bench
