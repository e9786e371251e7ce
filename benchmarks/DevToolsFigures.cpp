#include "Figure.h"
#include "base/Errors.h"
#include "framework/engine/ZRConfig.h"
#include "game/devtools/commands/DebugCommand.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/ClientProcess.h"
#include "support/SandboxProcess.h"
#include "support/TestClient.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <limits>

namespace veldrane::bench {
namespace {

// A start's processor time varies by a fifth from one start to the next, against the figure's limit of a twentieth, so
// the least of each side is taken over many starts.
constexpr int kRuns = 20;
constexpr int kCommands = 256;
constexpr double kPatience = 60;
constexpr useconds_t kPollMicroseconds = 2'000;

/// A client with debug commands on and that many commands registered.
struct Commands {
    explicit Commands(int count) {
        ZRConfig::set("debug_commands"_k, true);
        DebugCommand::InitDebugCommands();
        for (int command = 0; command < count; ++command)
            DebugCommand::RegisterCommand("command_" + std::to_string(command), "command_" + std::to_string(command),
                                          [](const CommandNotification&) {});
    }

    void postUnrelated() const {
        client.activate();
        ZRNotificationCenter::GetInstance().post("unrelated_notification", {{"data", "1"}});
    }

    TestClient client;
};

// Commands are dispatched by the matcher, never by notification name, so a notification costs the same however many
// commands there are.
const Figure notify("debug.notify", 1.1, [] {
    const Commands none(0);
    const Commands many(kCommands);
    return ratio([&] { many.postUnrelated(); }, [&] { none.postUnrelated(); });
});

/// The processor time that a process has used so far, all its threads together, ended ones too.
double processorSecondsOf(int processId) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(processId, &clock) != 0 || clock_gettime(clock, &used) != 0)
        throw ScriptError("The client's processor time cannot be read");
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

/// The client's processor time from its start to its first city frame: the work that a start costs, which a machine
/// busy with other work does not stretch as it stretches the wait.
double processorSecondsToCity(ClientProcess& client, const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const auto secondsSoFar = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    client.start(arguments);
    while (client.output().find("The game has started. Scene: City") == std::string::npos) {
        if (!client.isRunning() || secondsSoFar() > kPatience)
            throw ScriptError("The client did not reach the city:\n" + client.output());
        usleep(kPollMicroseconds);
    }
    const double seconds = processorSecondsOf(client.processId());
    client.end(SIGTERM);
    return seconds;
}

// Registering the whole command list compiles no pattern: the first typed line does that.
const Figure start("debug.start", 1.05, [] {
    const SandboxProcess sandbox;
    ClientProcess client(sandbox);
    processorSecondsToCity(client, {});
    const std::vector<std::string> on = {"-u", "debug_commands=true"};
    double off = std::numeric_limits<double>::infinity();
    double with = std::numeric_limits<double>::infinity();
    // Taken in turn, so that a machine that grows busier weighs on both alike.
    for (int run = 0; run < kRuns; ++run) {
        off = std::min(off, processorSecondsToCity(client, {}));
        with = std::min(with, processorSecondsToCity(client, on));
    }
    return with / off;
});

} // namespace
} // namespace veldrane::bench
