/*
 * Takes the start-up from the splash to the game's bootstrap as a chain of callbacks. `start` sets
 * off the integrity check, which leads to the content sync, and the ad id request, which leads to
 * the login. The login may first go round through the choice of a server; then it starts the
 * content and session branches side by side. Both branches report to `attemptAppBootstrap`, which
 * goes on only when it finds the two complete. The callbacks capture `this`, so the object has to
 * outlive them.
 */
#include "framework/startup/SelfUpdate.h"

#include "base/Log.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupHooks.h"
#include "framework/startup/launch/LaunchOptions.h"
#include "framework/startup/session/AndroidAdId.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/session/InstallAttribution.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/startup/splash/SplashChoice.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/ExternalServices.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/gfx/Alert.h"
#include "platform/net/HttpClient.h"
#include "platform/rml/Document.h"

namespace veldrane {

using namespace platform;

namespace {

constexpr double kSplashMusicVolume = 0.3;

bool isReleaseBuild() {
    return ApplicationInfo::GetInstance().submissionBuild;
}

void waitForDeveloperHooks(std::function<void()> onComplete) {
    if (isReleaseBuild())
        onComplete();
    else
        DeveloperHooks::GetInstance().CheckDeveloperConfiguration(std::move(onComplete));
}

// The hand-over waits for the answer: skipping or dismissing the alert calls `onComplete`
// directly, while confirming passes it to the tests, which then have to call it.
void askToStartTests(std::function<void()> onComplete) {
    if (isReleaseBuild() || !ZRConfig::isOn("enable_unit_tests"_k))
        return onComplete();
    gfx::Alert::Show({.title = "Begin Unit Tests",
                      .message = "Press 'Start' to begin unit tests",
                      .confirmText = "Start",
                      .cancelText = "Skip",
                      .dismissible = true,
                      .onDismissed = [onComplete = std::move(onComplete)](gfx::AlertResult result) {
                          if (result == gfx::AlertResult::Confirm)
                              DeveloperHooks::GetInstance().StartUnitTests(onComplete);
                          else
                              onComplete();
                      }});
}

} // namespace

SelfUpdate::SelfUpdate() {
    SelfUpdateUtils::connectTelemetry();
    SelfUpdateProfile::GetInstance().g_gameLaunchTime = systemTime();
}

void SelfUpdate::start(Bootstrap custom_bootstrap) {
    _customBootstrap = std::move(custom_bootstrap);
    SelfUpdateUtils& utils = SelfUpdateUtils::GetInstance();
    // Goes first, since it purges or enables the live update storage before the integrity check
    // and the sync turn to the content.
    utils.start();
    InstallAttribution::GetInstance();
    utils.checkContentIntegrity([this] { _content.attemptContentSync(); });
    utils.startSplashSound(kSplashMusic, kSplashMusicVolume);
    AndroidAdId::GetInstance().requestAndroidAdId([this] { attemptLogin(); });
}

void SelfUpdate::cleanup() {
    _content.cleanup();
    _serverSelected.disconnect();
    SelfUpdateUtils::GetInstance().cleanup();
}

Value SelfUpdate::getClientData() {
    return ClientData::getClientData();
}

// Runs twice when a selection server is configured: the first pass asks that server, and the
// second, started by `processedMultiServers`, finds the flag set and logs in.
void SelfUpdate::attemptLogin() {
    if (ZRConfig::isOn("selection_server"_k) && !_selectServerProcessed)
        return requestMultiServers();
    log::debug("Start parallel login");
    startParallelLogin();
}

void SelfUpdate::requestMultiServers() {
    const std::string url = ZRConfig::text("selection_server"_k);
    // `createApiSession` later overwrites this slot with the game server's address, so until then
    // a crash is filed under the selection server.
    NativeCrashHandler::GetInstance().set(CrashSlot::EnvironmentUrl, url);
    const auto onResponse = [this, url](const HttpResponse& response) {
        // Without a connection the start-up goes on as if a server had been chosen. A bad status
        // or an empty body stops it instead: a 200 with no body is reported as "no valid payload",
        // and no login follows.
        if (response.error) {
            log::error("MultiServer Connection Failure: %s", response.error->message);
            processedMultiServers();
        } else if (response.isOk() && !response.body.empty()) {
            processMultiServers(response.body);
        } else {
            const std::string reason = response.isOk() ? "no valid payload" : StartupErrors::describeStatus(response);
            StartupErrors::handleError(reason + "\nfrom Selection Server\n" + url);
        }
    };
    SelfUpdateUtils::GetInstance().getHttpClient().enqueueRequest(
        {.url = url, .params = {{"deployment", ZRConfig::text("deployment"_k)}}}, onResponse);
}

void SelfUpdate::processMultiServers(const std::string& payload) {
    // Observed before the document loads, so that a choice posted during the load is not missed.
    _serverSelected = ZRNotificationCenter::GetInstance().addObserver(kServerSelectedNotification,
                                                                      [this] { processedMultiServers(); });
    StartupDocuments::Load("server_selection.rml", {{"payload", payload}});
}

void SelfUpdate::processedMultiServers() {
    // A second notification must not start a second login, so only the first call gets past the
    // exchange.
    if (!std::exchange(_selectServerProcessed, true))
        attemptLogin();
}

void SelfUpdate::startParallelLogin() {
    // Complements `SelfUpdateUtils::start`, which skips this request when a selection server is
    // configured, so that the splash is asked for after the choice.
    if (ZRConfig::isOn("selection_server"_k) && !DeviceConfig::isSplashUpdated())
        SplashChoice::requestSplashScreen();
    ContentLoader::GetInstance().progressPhaseConnect();
    waitForDeveloperHooks([this] {
        log::info("SelfUpdate:startParallelLogin()....");
        SelfUpdateProfile::GetInstance().connect.stampStart();
        _content.startSyncContent([this] { attemptAppBootstrap(); });
        _session.startSession([this] { attemptAppBootstrap(); });
    });
}

void SelfUpdate::attemptAppBootstrap() {
    // If the content completes first, the session is still open and nothing happens here; the
    // session's own call then passes.
    if (isAppBootstrapReady())
        askToStartTests([this] { startAppBootstrap(); });
}

void SelfUpdate::startAppBootstrap() {
    if (_bootstrapLoaded)
        throw ScriptError("redundant call to SelfUpdate:startAppBootstrap()");
    if (!ZRConfig::isOn("automation_user"_k) && !ZRConfig::isOn("disable_pushnote_register"_k))
        PushService::GetInstance().registerForPushNotifications();
    // Cleared only after the check above has read it, and before the bootstrap, which therefore no
    // longer finds it.
    ZRConfig::set("automation_user"_k, {});
    clearAutomationArguments();
    audio::AudioSystem::GetInstance().stopTryingToInitialize();

    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(kWillLoadBootstrapNotification);
    if (_customBootstrap)
        _customBootstrap(_session.bootstrapData());
    else
        StartupHooks::GetInstance().app_bootstrap(_session.bootstrapData());
    center.post(kDidLoadBootstrapNotification);
    _bootstrapLoaded = true;
}

} // namespace veldrane
