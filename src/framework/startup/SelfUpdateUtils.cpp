/*
 * Holds what the content and session branches share and runs what surrounds the splash, such as
 * network alerts, music and telemetry. `start` subscribes to notifications, prepares the live
 * update storage and then opens the splash; `cleanup` lets go of the subscriptions, alerts, loader
 * and music but keeps the HTTP client. The integrity check leaves its result in two flags that
 * other methods read. The cleanup timer joins two events, the end of a minimum time and the
 * loading of the content.
 */
#include "framework/startup/SelfUpdateUtils.h"

#include "base/Log.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/Settings.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/session/AndroidAdId.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/startup/splash/SplashChoice.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/ExternalServices.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/net/ApiSession.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/rml/Document.h"

#include <array>

namespace veldrane {

using namespace platform;

namespace {

// Without persistence the storage is purged and not enabled. With both options on it is purged
// first and then enabled, so it starts empty; with persistence alone the earlier content is kept.
void prepareLiveUpdateStorage() {
    ContentEngine& content = ContentEngine::GetInstance();
    const bool persistent = ZRConfig::isOn("live_update_persistent"_k);
    if (ZRConfig::isOn("live_update_purge"_k) || !persistent)
        content.purgeLiveUpdateStorage();
    if (persistent)
        content.enableLiveUpdateStorage();
}

} // namespace

std::string_view requestStatusName(RequestStatus status) {
    // The names follow the order of `RequestStatus`, whose value is the index: `Responded` is 2
    // and gives "responded". A new status needs a name at the same place and a larger array.
    constexpr std::array<std::string_view, 5> kNames = {"pending", "requested", "responded", "failed", "skipped"};
    return kNames[static_cast<std::size_t>(status)];
}

// Defaulted here and not in the header, which only forward-declares the types that its `Ref`
// members hold.
SelfUpdateUtils::SelfUpdateUtils() = default;
SelfUpdateUtils::~SelfUpdateUtils() = default;

void SelfUpdateUtils::start() {
    observeNotifications();
    audio::AudioSystem::GetInstance();
    // Asked after subscribing, so that a loss of the network in between is still heard of.
    if (!Reachability::GetInstance().isReachable())
        _alerts.showReachabilityAlert();
    // This opens the stored content, where a splash that an earlier launch chose may lie.
    prepareLiveUpdateStorage();

    ContentLoader::GetInstance().start(StartupDocuments::Load(ZRConfig::text("splash_screen"_k)));
    if (!ZRConfig::isOn("selection_server"_k) && !DeviceConfig::isSplashUpdated())
        SplashChoice::requestSplashScreen();
}

void SelfUpdateUtils::observeNotifications() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _notifications += center.addObserver(kInternetReachableNotification, [this] { onReachabilityChanged(true); });
    _notifications += center.addObserver(kInternetUnreachableNotification, [this] { onReachabilityChanged(false); });
    _notifications += center.addObserver(notifications::kOnBackPressed, StartupAlerts::onBackPressed);
    _notifications += center.addObserver(notifications::kPushNotificationRegisterFailed, [](const Notification& note) {
        log::error("registerForPushNotifications failed: %s", note.userInfo["error"_k]["message"_k]);
    });
}

void SelfUpdateUtils::onReachabilityChanged(bool reachable) {
    if (reachable)
        _alerts.dismissReachabilityAlert();
    else
        _alerts.showReachabilityAlert();
    // There is no operation until `setSyncOperation` has been given one.
    if (_syncOperation)
        _syncOperation->setPaused(!reachable);
}

void SelfUpdateUtils::cleanup() {
    resetCleanupTimer();
    AndroidAdId::GetInstance().cleanUpAndroidAdIdTimer();
    _notifications.clear();
    _alerts.cleanup();
    ContentLoader::GetInstance().cleanup();
    _musicChannel = nullptr;
}

HttpClient& SelfUpdateUtils::getHttpClient() {
    if (!_httpClient)
        _httpClient = make<HttpClient>();
    return *_httpClient;
}

Ref<ApiSession> SelfUpdateUtils::createApiSession() {
    const std::optional<std::string> server = ZRConfig::get("ssl_server"_k).optionalText();
    // Callers get an empty reference in this case and have to check for it.
    if (!server) {
        const std::string message = "Failed to establish secured connection to server!";
        log::error("%s Please config 'ZRConfig.ssl_server' properly", message);
        StartupErrors::handleError(message);
        return {};
    }
    NativeCrashHandler::GetInstance().set(CrashSlot::EnvironmentUrl, *server);
    return make<ApiSession>(*server);
}

void SelfUpdateUtils::startSplashSound(const std::string& sound, double volume) {
    // Either switch is enough to mute; when both do, the log names `ZRConfig`.
    const bool mutedByConfig = ZRConfig::isOn("introMuted"_k);
    if (mutedByConfig || !Settings::GetInstance().isOn("sound_intro"_k))
        return log::info("SelfUpdateUtils:startSplashSound muted by %s", mutedByConfig ? "ZRConfig" : "Settings");

    audio::AudioSystem& audio = audio::AudioSystem::GetInstance();
    const audio::LoadedSound loaded = audio.loadSound(sound);
    if (!loaded.sound)
        return log::error("SelfUpdateUtils:startSplashSound failed loadSound = %s", sound);
    _musicChannel = audio.playSound(loaded.sound);
    if (!_musicChannel)
        return;
    _musicChannel->setLooping(ZRConfig::isOn("introMusicLooping"_k, true));
    _musicChannel->setVolume(volume);
}

void SelfUpdateUtils::connectTelemetry() {
    Value host = ZRConfig::get("telemetry_hostname"_k);
    if (ZRConfig::isOn("selection_server"_k)) {
        const Settings& settings = Settings::GetInstance();
        // With a selection server the configured host is dropped: if the settings have telemetry
        // off, the value is empty and nothing connects, even when `ZRConfig` names a host.
        // `SelfUpdate` calls this in its constructor, before this run's choice of a server.
        host = settings.getOption("telemetry_active"_k) ? settings.getOption("telemetry_hostname"_k) : Value();
    }
    if (host)
        Telemetry::GetInstance().connect(host.toString());
}

void SelfUpdateUtils::startMetrics(const Value& serverRecord) {
    KavrinMetrics::configure(serverRecord);
    KavrinMetrics::publishTrafficFigures();
    KavrinMetrics::publishEngineStartup();
}

void SelfUpdateUtils::checkContentIntegrity(std::function<void()> callback) {
    ContentEngine::GetInstance().checkIntegrity([this, callback = std::move(callback)](bool passed) {
        // Ready means that the check is over, not that it passed. Both flags are set before the
        // callback, so that it can already rely on them.
        contentEngineReady = true;
        _contentIntegrityCheckFailed = !passed;
        callback();
    });
}

bool SelfUpdateUtils::isContentEngineReady() const {
    return contentEngineReady || ZRConfig::isOn("force_engine_readiness"_k);
}

// Until the check has ended this returns the initial false, which reads like a pass; hence the
// log. Forced readiness does not change that, since the flag itself is tested here.
bool SelfUpdateUtils::didContentIntegrityCheckFail() const {
    if (!contentEngineReady)
        log::error("UNRELIABLE STATUS, accessed before contentEngineReady");
    return _contentIntegrityCheckFailed;
}

void SelfUpdateUtils::setSyncOperation(Ref<SyncOperation> operation) {
    _syncOperation = std::move(operation);
}

// Meant to be called once, after the integrity check: it appends its lines to the list, and the
// last of them reads the result of that check.
void SelfUpdateUtils::setDiagnosticInfo() const {
    ApplicationInfo& info = ApplicationInfo::GetInstance();
    const NativeCrashHandler& crashes = NativeCrashHandler::GetInstance();
    const auto add = [&](std::string_view label, const auto& value) {
        info.diagnostics.push_back(formatText("%s: %s", label, value));
    };
    add("SC", Device::GetInstance().getShaderComplexity());
    add("NEO", info.metricsSessionId);
    add("CRA", crashes.getEventId());
    add("LUA", crashes.hasScriptBacktrace());
    add("STR", ContentEngine::GetInstance().storage().wasResetOnOpen());
    add("CIC", didContentIntegrityCheckFail());
}

void SelfUpdateUtils::startCleanupTimer(std::function<void()> callback) {
    resetCleanupTimer();
    _cleanupStart = systemTime();
    _cleanupCallback = std::move(callback);
    _cleanupTimer = make<ZRTimer>(kCleanupTimer, [this] { checkCleanupTimer(); });
}

// Cancels nothing; it marks the content as loaded so that a pending timer may act. Called after
// 1.0 s, 1000 >= 1500 is false and the timer calls back at 1.5 s. Called after 2.0 s, the timer
// has already fired without effect, and true tells the caller to go on by itself.
bool SelfUpdateUtils::stopCleanupTimer() {
    _contentLoaded = true;
    return millisecondsSince(_cleanupStart) >= kCleanupTimer * 1000;
}

void SelfUpdateUtils::resetCleanupTimer() {
    _cleanupTimer.cancel();
    _cleanupCallback = nullptr;
}

void SelfUpdateUtils::checkCleanupTimer() {
    if (!_contentLoaded)
        return;
    // A copy, because the callback may call `cleanup` or `startCleanupTimer`, which change the
    // member while it is still running.
    if (const std::function<void()> callback = _cleanupCallback)
        callback();
    else
        cleanup();
}

} // namespace veldrane
