/*
 * Runs a developer's start-up checks one after another and works out where the remote debugger is
 * reached. `Configure` has to come before `CheckDeveloperConfiguration`, because the platform and
 * reachability checks read the options it leaves in the shared state. The chain advances by
 * continuation: a check returns true to be skipped, or returns false and sees to it that its
 * `next` is called, at once or after a reply, a timer or an alert. The build status address and
 * the debugger host both come from splitting a configured server URL and telling shared servers
 * from workstations.
 */
#include "game/devtools/startup/DeveloperUtils.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdate.h"
#include "framework/startup/launch/LaunchOptions.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/splash/ContentLoader.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRTimer.h"
#include "platform/gfx/Alert.h"
#include "platform/net/HttpClient.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

/// The label in the host names of the shared development servers, the label of their debugger proxies, and the
/// names under which a developer's own machine answers.
constexpr std::string_view kSharedServerLabel = "devserver";
constexpr std::string_view kDebuggerLabel = "crd";
constexpr std::string_view kWorkstationHosts[] = {"localhost", "127.0.0.1", "host.docker.internal"};
constexpr int kDebuggerPort = 9222;

// State that outlives a single check. `http` is made by the first request, `debugger` by the first
// `CRDConfig::Get`, and `alerts` keeps a reference to each alert shown.
struct DeveloperState final : Singleton<DeveloperState> {
    std::optional<bool> checkReachability;
    std::vector<std::string> supportedPlatforms;
    std::vector<Ref<gfx::Alert>> alerts;
    Ref<platform::HttpClient> http;
    std::optional<CRDConfig> debugger;
};

DeveloperState& state() {
    return DeveloperState::GetInstance();
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Cuts the scheme and the bare host out of a URL and drops port, path, query and fragment. With
// the scheme https the separator is at 5, so the host starts at 8; if a port colon follows at 17,
// the host is the nine characters between. A missing scheme, separator or host gives nullopt, so
// callers never get an empty host.
std::optional<UrlParts> splitUrl(const std::string& url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    const std::size_t start = colon + 3;
    const std::size_t end = url.find_first_of(":/?#", start);
    UrlParts parts{url.substr(0, colon), url.substr(start, end == std::string::npos ? std::string::npos : end - start)};
    if (parts.host.empty())
        return std::nullopt;
    return parts;
}

// Digits and dots alone are enough, so a numeric address elsewhere on the network counts as a
// workstation just like the listed names. An empty host would pass as well, which `splitUrl` rules
// out.
bool isWorkstation(const std::string& host) {
    const bool numeric = std::ranges::all_of(host, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return numeric || host.ends_with(".local") ||
           std::ranges::find(kWorkstationHosts, host) != std::end(kWorkstationHosts);
}

// The label must stand between two dots: alpha.devserver.test matches, devserver.test does not.
bool isSharedServer(const std::string& host) {
    return strings::contains(host, "." + std::string(kSharedServerLabel) + ".");
}

/// One request with a time limit: no answer in time is told as none, and a later answer is dropped.
void checkRequest(const std::string& url, double timeLimit, std::function<void(const platform::HttpResponse*)> done) {
    if (!state().http)
        state().http = make<platform::HttpClient>();
    // The timer and the reply share this flag, and whichever comes first sets it, so `done` runs
    // at most once. It is a plain bool, which requires both callbacks to run on the same thread.
    auto settled = std::make_shared<bool>(false);
    const Ref<ZRTimer> timer = make<ZRTimer>(timeLimit, [url, settled, done] {
        if (std::exchange(*settled, true))
            return;
        log::info("Timeout performing net request %s", url);
        done(nullptr);
    });
    // The client gets one second more than the timer, 6 against 5 for the reachability check, so a
    // silent server is settled by the timer as no answer and not by the client as an error.
    state().http->enqueueRequest({.url = url, .timeout = timeLimit + 1},
                                 [settled, timer, done](const platform::HttpResponse& response) {
                                     if (std::exchange(*settled, true))
                                         return;
                                     timer->cancel();
                                     done(&response);
                                 });
}

/// Asks whether to go on; "Abort" ends the application.
void configurationError(const std::string& message, std::function<void()> next) {
    log::error("Configuration Error Detected: %s", message);
    state().alerts.push_back(gfx::Alert::Show({.title = "Configuration Error Detected",
                                               .message = message,
                                               .confirmText = "Ignore",
                                               .cancelText = "Abort",
                                               .dismissible = false,
                                               .onDismissed = [next](gfx::AlertResult result) {
                                                   // Any result but Confirm asks the application to
                                                   // exit with code 1 and leaves `next` uncalled, so
                                                   // the chain stops here.
                                                   if (result != gfx::AlertResult::Confirm)
                                                       return platform::Application::GetInstance().exit(1);
                                                   next();
                                               }}));
}

void report(const std::string& text) {
    log::info("%s", text);
    ContentLoader::GetInstance().setStatusMessage(markup("{}", text));
}

// Starts the check at `index` and hands it a continuation that starts the following one. The order
// of the table is the order of the checks; at index 3 the table is used up and `onComplete` runs.
void runChecks(std::size_t index, std::function<void()> onComplete) {
    using Check = bool (*)(std::function<void()>);
    static constexpr std::pair<std::string_view, Check> kChecks[] = {
        {"CheckGameServerPlatforms", DeveloperUtils::CheckGameServerPlatforms},
        {"CheckGameServerReachability", DeveloperUtils::CheckGameServerReachability},
        {"WaitForServerBuildStatus", DeveloperUtils::WaitForServerBuildStatus},
    };
    if (index >= std::size(kChecks)) {
        log::info("DeveloperUtils: All hooks completed!");
        return onComplete();
    }
    const auto& [name, check] = kChecks[index];
    log::info("DeveloperUtils: Checking hook %s", name);
    // True promises that the check has not called its continuation and will not do so later, so
    // the chain is moved on here. A check that called `next` and still returned true would run the
    // rest twice, `onComplete` included.
    if (check([index, onComplete] { runChecks(index + 1, onComplete); })) {
        // A check that is switched off is the usual case, not a fault: an error line would fail every start.
        log::info("DeveloperUtils: hook %s skipped", name);
        runChecks(index + 1, std::move(onComplete));
    }
}

/// The wait for the build status, with its splash click that gives up sooner.
struct BuildWait {
    std::string url;
    double started = 0;
    bool finished = false;
    std::function<void()> next;
    Connection click;

    void finish() {
        // The flag keeps `next` to a single call, and the click listener is disconnected before
        // the following check starts.
        if (std::exchange(finished, true))
            return;
        click.disconnect();
        next();
    }
};

double clockTime() {
    return platform::Clock::GetInstance().getSystemTime();
}

// One round of the wait: a request, then either `finish` or a timer that starts another round. No
// answer in time, a transport error and an expired wait all let the start-up go on; other answers
// that are not ready are followed by a new request.
void pollBuildStatus(const std::shared_ptr<BuildWait>& wait) {
    checkRequest(wait->url, DeveloperUtils::kBuildPollTimeLimit, [wait](const platform::HttpResponse* response) {
        if (wait->finished)
            return;
        if (!response) {
            log::info("Timeout reaching Tarrowind!");
            return wait->finish();
        }
        int status = response->statusCode;
        // A number in the body of a 200 answer replaces the HTTP status: the body 503 keeps the
        // wait going, while a body that is not a number leaves 200 and counts as ready.
        if (status == 200)
            if (const std::optional<double> number = Value(strings::trim(response->body)).optionalNumber())
                status = static_cast<int>(*number);
        if (status == 0 && response->error) {
            const int code = static_cast<int>(response->error->code);
            const std::string text = formatText("Failed to reach Tarrowind:(%s) %s", code, response->error->message);
            // A failure to connect goes to the log only, other errors also to the splash; both end
            // the wait.
            if (response->error->code == platform::HttpError::Code::CannotConnect)
                log::info("%s", text);
            else
                report(text);
            return wait->finish();
        }
        if (status == 200) {
            report("Tarrowind Ready");
            return wait->finish();
        }
        // A splash click moves `started` back by the full limit of 1800 seconds. Clicked after
        // 12.7 seconds, the wait measures 1812.7 here, so it is given up at the next answer that
        // is not ready.
        const double waited = clockTime() - wait->started;
        if (waited >= DeveloperUtils::kMaxBuildWait) {
            report("Gave up waiting for Tarrowind!");
            return wait->finish();
        }
        report(formatText("Waiting for Tarrowind to report ok. CLICK TO SKIP! (%ss)", std::floor(waited)));
        make<ZRTimer>(DeveloperUtils::kBuildPollInterval, [wait] { pollBuildStatus(wait); });
    });
}

} // namespace

namespace DeveloperUtils {

void Configure(const LaunchOptions& options) {
    state().checkReachability = options.check_reachability;
    state().supportedPlatforms = options.supported_platforms;
}

void CheckDeveloperConfiguration(std::function<void()> onComplete) {
    runChecks(0, std::move(onComplete));
}

bool CheckGameServerPlatforms(std::function<void()> next) {
    const std::vector<std::string>& platforms = state().supportedPlatforms;
    // An empty list switches the check off; `next` stays uncalled and `runChecks` moves on.
    if (platforms.empty())
        return true;
    // The platform is the one that the start-up names to the server.
    if (!SelfUpdate::Existing()) {
        // Without this object the platform cannot be compared, so the chain goes on with no alert.
        // False tells `runChecks` that `next` has been called already.
        log::error("Cannot perform platform compatibility check. Failed to load SelfUpdate!");
        next();
        return false;
    }
    const std::string family = ClientData::getClientData()["family_string"_k].text();
    if (std::ranges::find(platforms, family) != platforms.end()) {
        next();
        return false;
    }
    configurationError(formatText("Your platform '%s' is not available on the server. Update your asset build "
                                  "configuration.\n\nIf you are using Tarrowind, check the 'Platform' submenu\n\n"
                                  "Supported:%s",
                                  family, json::encode(Value::listOf(platforms))),
                       std::move(next));
    return false;
}

bool CheckGameServerReachability(std::function<void()> next) {
    // Unset and false both mean switched off; only an explicit true sends the request.
    if (state().checkReachability != true)
        return true;
    const std::string url = ZRConfig::text("ssl_server"_k);
    // Any HTTP status counts as reachable, even 404 or 500. A failure is either no answer in time
    // or a status of 0 together with a transport error.
    checkRequest(url, kCheckTimeLimit, [url, next](const platform::HttpResponse* response) {
        std::optional<std::pair<std::string, std::string>> failure;
        if (!response)
            failure.emplace("N/A", "Timeout");
        else if (response->statusCode == 0 && response->error)
            failure.emplace(std::to_string(static_cast<int>(response->error->code)), response->error->message);
        if (!failure)
            return next();
        configurationError(formatText("The game server is unreachable.\n\nCheck that your server and client are on "
                                      "the same network. e.g. Can you see the admin tool from the device's web "
                                      "browser?\n\nCode:%s\nError:%s\nURL:%s",
                                      failure->first, failure->second, url),
                           next);
    });
    return false;
}

bool WaitForServerBuildStatus(std::function<void()> next) {
    if (!ZRConfig::isOn("check_build_status"_k))
        return true;
    const std::optional<std::string> url = BuildStatusUrl(ZRConfig::text("ssl_server"_k));
    if (!url) {
        log::error("Unable to determine buildstatus url. Skipping check...");
        next();
        return false;
    }
    auto wait = std::make_shared<BuildWait>(BuildWait{.url = *url, .started = clockTime(), .next = std::move(next)});
    // Without a splash document the wait runs with no click to shorten it. The listener's
    // reference is weak because the wait itself holds the connection to that listener.
    if (const Ref<rml::Document> splash = ContentLoader::GetInstance().splashDocument())
        wait->click = splash->AddEventListener(
            "click",
            [weak = std::weak_ptr(wait)](rml::Event&) {
                if (const auto held = weak.lock())
                    held->started -= kMaxBuildWait;
            },
            rml::Phase::Capture);
    pollBuildStatus(wait);
    return false;
}

std::optional<std::string> BuildStatusUrl(const std::string& serverUrl) {
    const std::optional<UrlParts> parts = splitUrl(serverUrl);
    if (!parts)
        return std::nullopt;
    // A shared server keeps its scheme and host, loses any port and gets a path with the
    // configured deployment in it.
    if (isSharedServer(parts->host))
        return parts->scheme + "://" + parts->host + "/cdn/" + ZRConfig::text("deployment"_k) + "/buildstatus";
    const std::string host = isWorkstation(parts->host) ? "localhost" : parts->host;
    return fmt::format("{}://{}:{}/buildstatus", parts->scheme, host, kBuildStatusPort);
}

} // namespace DeveloperUtils

std::string CRDConfig::DebuggerHost(const std::string& serverUrl) {
    if (const std::optional<UrlParts> parts = splitUrl(serverUrl)) {
        // In alpha.devserver.test the marker, dots included, is found at 5 and is 11 characters
        // long, so alpha and test are left over and the result is alpha-crd.devserver.test.
        const std::string marker = "." + std::string(kSharedServerLabel) + ".";
        if (const std::size_t at = parts->host.find(marker); at != std::string::npos)
            return fmt::format("{}-{}.{}.{}", parts->host.substr(0, at), kDebuggerLabel, kSharedServerLabel,
                               parts->host.substr(at + marker.size()));
        // Here a workstation keeps the host it was configured with, unlike in `BuildStatusUrl`,
        // and only gains the debugger port.
        if (isWorkstation(parts->host))
            return fmt::format("{}:{}", parts->host, kDebuggerPort);
    }
    log::warning("Chrome Debugger is unable to determine web URL from: %s", serverUrl);
    return "localhost";
}

// Built on the first call and then kept, so later configuration changes do not show. Once filled,
// the stored value is not assigned again, which keeps returned references valid.
const CRDConfig& CRDConfig::Get() {
    std::optional<CRDConfig>& config = state().debugger;
    if (config)
        return *config;
    CRDConfig made;
    const std::string live = ZRConfig::text("live_update_server"_k);
    // A configured live update server takes precedence; the game server is used only when that
    // text is empty.
    made.server_host = DebuggerHost(live.empty() ? ZRConfig::text("ssl_server"_k) : live);
    made.server_url = "https://" + made.server_host;
    made.server_url_version = made.server_url + "/version";
    made.server_url_ws = "wss://" + made.server_host + made.ws_path;
    made.enabled = ZRConfig::isOn("chrome_remote_debugger"_k);
    config = std::move(made);
    return *config;
}

} // namespace veldrane
