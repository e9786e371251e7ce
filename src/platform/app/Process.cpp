/*
 * Works out the arguments, directories and headless switch of a run from its environment.
 * `Current` holds one shared instance that starts with empty defaults, while `FromEnvironment`
 * returns a separate value that takes effect only when stored there.
 */
#include "platform/app/Process.h"

#include <cstdlib>
#include <filesystem>

namespace veldrane::platform {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string xdgDirectory(const char* variable, const char* belowHome) {
    std::string base = environment(variable);
    // An unset or relative value is ignored in favour of the home folder: with HOME=/home/u the
    // cache becomes /home/u/.cache/veldrane.
    if (!base.starts_with('/')) {
        const std::string home = environment("HOME");
        base = (home.empty() ? "." : home) + "/" + belowHome;
    }
    return base + "/veldrane";
}

} // namespace

Process& Process::Current() {
    static Process process;
    return process;
}

Process Process::FromEnvironment(std::vector<std::string> arguments) {
    const std::string home = environment("VELDRANE_HOME");
    const std::string headless = environment("VELDRANE_HEADLESS");
    return {
        .arguments = std::move(arguments),
        .directories = {.data = home.empty() ? xdgDirectory("XDG_DATA_HOME", ".local/share") : home + "/data",
                        .cache = home.empty() ? xdgDirectory("XDG_CACHE_HOME", ".cache") : home + "/cache",
                        .install = findInstallDirectory()},
        .headless = !headless.empty() && headless != "0",
    };
}

std::string findInstallDirectory() {
    if (std::string named = environment("VELDRANE_INSTALL_DIR"); !named.empty())
        return named;
    std::error_code error;
    auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // From /opt/v/bin/client this tries /opt/v/bin, /opt/v and /opt, and stops at the root, which
    // has no relative part. If the link cannot be read, the path is empty and the loop does not
    // run.
    for (; folder.has_relative_path(); folder = folder.parent_path())
        if (std::filesystem::is_directory(folder / "content" / "bundled", error))
            return folder.string();
    return {};
}

} // namespace veldrane::platform
