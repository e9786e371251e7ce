#include "base/Json.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "sandbox/Sandbox.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace veldrane::sandbox {
namespace {

constexpr const char* kUsage =
    "usage: veldrane_sandbox [--state FOLDER] [--content FOLDER] [--port N] [--tls-port N] [--chat-port N] "
    "[--chat-stream-port N] [--peer-patience SECONDS] [--exit-with-parent] "
    "[--developer-requests]";

Options parseOptions(std::span<char*> arguments) {
    const platform::Directories directories = platform::Process::FromEnvironment({}).directories;
    Options options{.stateFolder = directories.data + "/sandbox",
                    .contentFolder = directories.install + "/content/game",
                    .chatModulesFolder = directories.install + "/sandbox/chat"};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        const auto value = [&] { return ++i < arguments.size() ? arguments[i] : throw std::invalid_argument(kUsage); };
        if (option == "--state")
            options.stateFolder = std::filesystem::absolute(value());
        else if (option == "--content")
            options.contentFolder = value();
        else if (option == "--port")
            options.port = Value(value()).integer();
        else if (option == "--tls-port")
            options.tlsPort = Value(value()).integer();
        else if (option == "--chat-port")
            options.chatPort = Value(value()).integer();
        else if (option == "--chat-stream-port")
            options.chatStreamPort = Value(value()).integer();
        else if (option == "--peer-patience")
            options.peerPatience = Value(value()).number();
        else if (option == "--exit-with-parent")
            options.endsWithParent = true;
        else if (option == "--developer-requests")
            options.developerRequests = true;
        else
            throw std::invalid_argument(kUsage);
    }
    if (!(options.peerPatience > 0))
        throw std::invalid_argument(kUsage);
    return options;
}

/// What `serve` tells its caller when another sandbox already serves the state folder.
constexpr int kAlreadyServed = 3;
/// How long a second sandbox waits for the first to say where it is.
constexpr int kPatienceMilliseconds = 30'000;
constexpr int kPollMilliseconds = 50;

void check(const platform::FileResult& result) {
    if (!result)
        throw std::runtime_error(result.error);
}

/// Whoever started the sandbox waits for this one line.
void announce(const std::string& configurationPath) {
    fmt::print("{}\n", configurationPath);
    std::fflush(stdout);
}

/// Holds the state folder for this process until it ends, however it ends; false when another process holds it.
bool ownState(const std::string& stateFolder) {
    const std::string path = stateFolder + "/sandbox.lock";
    // Left open on purpose: the lock lasts as long as the process.
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        throw std::runtime_error("The sandbox cannot open " + path);
    return flock(lock, LOCK_EX | LOCK_NB) == 0;
}

/// Another sandbox serves this state: points the caller at it once it is ready, so that a second client plays there.
int pointAtOwner(const std::string& stateFolder, const std::string& configurationPath) {
    fmt::print(stderr, "Another sandbox already serves {}; this one leaves it to that one.\n", stateFolder);
    for (int waited = 0; waited < kPatienceMilliseconds; waited += kPollMilliseconds) {
        if (platform::files::isFile(configurationPath)) {
            announce(configurationPath);
            return kAlreadyServed;
        }
        usleep(kPollMilliseconds * 1000);
    }
    return kAlreadyServed;
}

int serve(const Options& options) {
    check(platform::files::createDirectory(options.stateFolder, platform::FileAccess::OwnerOnly));
    const std::string path = options.stateFolder + "/client.json";
    if (!ownState(options.stateFolder))
        return pointAtOwner(options.stateFolder, path);
    // Until this sandbox is ready, no one is pointed at the ports of the last one.
    platform::files::remove(path);
    Sandbox sandbox(options);
    check(platform::files::write(path, json::encode(sandbox.clientConfiguration(), json::Style::Indented)));
    announce(path);
    sandbox.run();
    return 0;
}

} // namespace
} // namespace veldrane::sandbox

int main(int argc, char** argv) {
    using namespace veldrane;
    const Runtime runtime;
    log::showOnConsole(log::Level::Warning);
    try {
        return sandbox::serve(sandbox::parseOptions({argv + 1, argv + argc}));
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
}
