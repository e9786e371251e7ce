#include "Figure.h"
#include "base/Errors.h"
#include "support/ClientProcess.h"
#include "support/SandboxProcess.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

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
double secondsToCity(ClientProcess& client) {
    const auto start = std::chrono::steady_clock::now();
    const auto secondsSoFar = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    client.start();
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

} // namespace
} // namespace veldrane::bench
