#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

struct LaunchOptions;

/// Checks of a developer's set-up as the game starts to connect: that the server has content for this platform, that
/// it answers, and that the developer content server reports its build as ready. A failed check asks, in a native
/// alert, whether to go on or to stop.
namespace DeveloperUtils {

inline constexpr double kMaxBuildWait = 1800;
inline constexpr double kBuildPollInterval = 1;
inline constexpr double kCheckTimeLimit = 5;
inline constexpr double kBuildPollTimeLimit = 1;
inline constexpr int kBuildStatusPort = 5000;

/// What the launch options say of the checks; the last call counts.
void Configure(const LaunchOptions& options);
/// Runs the three checks in turn, then `onComplete` once.
void CheckDeveloperConfiguration(std::function<void()> onComplete);

/// Each returns true when it is switched off, and then never continues; otherwise it continues exactly once.
bool CheckGameServerPlatforms(std::function<void()> next);
bool CheckGameServerReachability(std::function<void()> next);
bool WaitForServerBuildStatus(std::function<void()> next);

/// Where the developer content server reports the build of a game server's URL; none without a scheme and host.
std::optional<std::string> BuildStatusUrl(const std::string& serverUrl);

} // namespace DeveloperUtils

/// Where the remote debugger's proxy is reached, worked out once from the configured servers.
struct CRDConfig {
    std::string server_host;
    std::string listener_path = "/attach_listener";
    std::string respond_path = "/respond";
    std::string ws_path = "/ws";
    bool ws_enabled = true;
    std::string server_url;
    std::string server_url_version;
    std::string server_url_ws;
    bool enabled = false;

    static const CRDConfig& Get();
    /// The host of the proxy for a server URL; "localhost" when none can be worked out.
    static std::string DebuggerHost(const std::string& serverUrl);
};

} // namespace veldrane
