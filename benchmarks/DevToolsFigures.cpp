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
#include <limits>

namespace veldrane::bench {
namespace {

constexpr int kRuns = 5;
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

double secondsToCity(ClientProcess& client, const std::vector<std::string>& arguments) {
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
    const double seconds = secondsSoFar();
    client.end(SIGTERM);
    return seconds;
}

// Registering the whole command list compiles no pattern: the first typed line does that.
const Figure start("debug.start", 1.05, [] {
    const SandboxProcess sandbox;
    ClientProcess client(sandbox);
    secondsToCity(client, {});
    const std::vector<std::string> on = {"-u", "debug_commands=true"};
    double off = std::numeric_limits<double>::infinity();
    double with = std::numeric_limits<double>::infinity();
    // Taken in turn, so that a machine that grows busier weighs on both alike.
    for (int run = 0; run < kRuns; ++run) {
        off = std::min(off, secondsToCity(client, {}));
        with = std::min(with, secondsToCity(client, on));
    }
    return with / off;
});

} // namespace
} // namespace veldrane::bench
