#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane::platform {

/// What this application is, how it was opened, and the settings that the client hands to the platform at launch.
struct ApplicationInfo final : Singleton<ApplicationInfo> {
    std::string version = "0.1.0";
    int versionCode = 1;
    std::string bundleId = "org.veldrane.client";
    std::string gameId;
    /// Whether this is the release build for a store. A test may pretend that it is.
    bool submissionBuild = isStoreBuild();

    /// Names this run on the metrics channel.
    std::string metricsSessionId;

    std::string advertisingId;
    bool advertisingTrackingEnabled = false;

    /// The link that opened the application, or a deferred one that came later. On a desktop it is the first
    /// argument of the form `scheme://...`.
    std::string directDeeplinkUrl = findLaunchLink();
    std::string referralData;
    /// A table, or absent when the system gave none.
    Value launchOptions;

    std::string projectDirectory;
    std::string engineDirectory;
    std::string salesDirectory;
    std::string assetFrameworkDirectory;
    std::string assetsSuffix;
    bool autocorrectSuggestionBar = true;
    bool objectTracking = false;

    /// The lines of the hidden diagnostics display.
    std::vector<std::string> diagnostics;

    /// True for the whole of the first run on this device. The first call leaves a mark in the data directory.
    bool isFirstOpen();

private:
    static std::string findLaunchLink();
    static bool isStoreBuild();

    std::optional<bool> _firstOpen;
};

} // namespace veldrane::platform
