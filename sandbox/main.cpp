#include "base/Json.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "sandbox/Sandbox.h"

#include <fmt/core.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace veldrane::sandbox {
namespace {

constexpr const char* kUsage =
    "usage: veldrane_sandbox [--state FOLDER] [--content FOLDER] [--port N] [--tls-port N] [--exit-with-parent]";

Options parseOptions(std::span<char*> arguments) {
    const platform::Directories directories = platform::Process::FromEnvironment({}).directories;
    Options options{.stateFolder = directories.data + "/sandbox",
                    .contentFolder = directories.install + "/content/game"};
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
        else if (option == "--exit-with-parent")
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        else
            throw std::invalid_argument(kUsage);
    }
    return options;
}

void check(const platform::FileResult& result) {
    if (!result)
        throw std::runtime_error(result.error);
}

void serve(const Options& options) {
    check(platform::files::createDirectory(options.stateFolder, platform::FileAccess::OwnerOnly));
    Sandbox sandbox(options);

    // Whoever started the sandbox waits for this one line.
    const std::string path = options.stateFolder + "/client.json";
    check(platform::files::write(path, json::encode(sandbox.clientConfiguration(), json::Style::Indented)));
    fmt::print("{}\n", path);
    std::fflush(stdout);
    sandbox.run();
}

} // namespace
} // namespace veldrane::sandbox

int main(int argc, char** argv) {
    using namespace veldrane;
    const Runtime runtime;
    log::showOnConsole(log::Level::Warning);
    try {
        sandbox::serve(sandbox::parseOptions({argv + 1, argv + argc}));
        return 0;
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
}
