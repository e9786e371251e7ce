#pragma once

#include <string>
#include <vector>

namespace veldrane::platform {

struct Directories {
    /// Holds the documents, the private stores and the crash reports.
    std::string data;
    /// Holds whatever can be downloaded or computed again.
    std::string cache;
    /// The folder that has `content/` in it; empty when there is none.
    std::string install;
};

/// The little that outlives an in-app restart. Everything else belongs to the `Runtime`.
struct Process {
    /// The command line without the executable's name. Each restart reads it again.
    std::vector<std::string> arguments;
    Directories directories;
    /// No window and no sound device: draw in software and stay silent.
    bool headless = false;
    int restartCount = 0;

    static Process& Current();

    /// Takes the directories from VELDRANE_HOME or else the XDG variables, and `headless` from VELDRANE_HEADLESS.
    static Process FromEnvironment(std::vector<std::string> arguments);
};

/// The nearest folder above the executable that has `content/bundled` in it, unless VELDRANE_INSTALL_DIR names one.
std::string findInstallDirectory();

} // namespace veldrane::platform
