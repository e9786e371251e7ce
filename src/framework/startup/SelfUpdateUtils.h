#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "framework/startup/splash/StartupAlerts.h"
#include "framework/startup/update/ManifestRecords.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace audio {
class Channel;
}

namespace platform {
class ApiSession;
class HttpClient;
class SyncOperation;
} // namespace platform

enum class RequestStatus { Pending, Requested, Responded, Failed, Skipped };

std::string_view requestStatusName(RequestStatus status);

/// How far each start-up request has come. A support ticket tells.
struct RequestStatuses {
    RequestStatus manifest_config = RequestStatus::Pending;
    RequestStatus manifest = RequestStatus::Pending;
    RequestStatus game_start = RequestStatus::Pending;
};

/// What the two branches of the start-up share, and what surrounds them: the splash, its music and its alerts.
class SelfUpdateUtils final : public Singleton<SelfUpdateUtils> {
public:
    static constexpr double kCleanupTimer = 1.5;

    SelfUpdateUtils();
    ~SelfUpdateUtils();

    void start();
    void cleanup();

    platform::HttpClient& getHttpClient();
    /// A new session to the game server's TLS endpoint. Empty, with the error shown, when there is no such endpoint.
    static Ref<platform::ApiSession> createApiSession();
    void startSplashSound(const std::string& sound, double volume);
    static void connectTelemetry();
    static void startMetrics(const Value& serverRecord);

    // Content

    void checkContentIntegrity(std::function<void()> callback);
    bool isContentEngineReady() const;
    bool didContentIntegrityCheckFail() const;
    /// The operation is paused for as long as the network is gone.
    void setSyncOperation(Ref<platform::SyncOperation> operation);
    void setDiagnosticInfo() const;

    /// Absent until the manifest configuration has come.
    const Value& getManifestCdnIdx() const { return manifests.state().cdn_idx; }
    const Value& getManifestAssetBuildId() const { return manifests.state().asset_build_id; }
    const std::optional<std::string>& getFidelityOverride() const { return manifests.state().fidelity_override; }

    // For a game that wants the splash to stay for a moment at least.

    /// If `stopCleanupTimer` is called within `kCleanupTimer`, the callback (or else `cleanup`) runs at the end of it.
    void startCleanupTimer(std::function<void()> callback = {});
    /// Returns whether that time is over, in which case nothing is going to be called.
    bool stopCleanupTimer();
    void resetCleanupTimer();

    RequestStatuses request_status;
    ManifestRecords manifests;
    bool contentEngineReady = false;

private:
    void observeNotifications();
    void onReachabilityChanged(bool reachable);
    void checkCleanupTimer();

    Connections _notifications;
    StartupAlerts _alerts;
    Ref<platform::HttpClient> _httpClient;
    Ref<platform::SyncOperation> _syncOperation;
    Ref<audio::Channel> _musicChannel;
    bool _contentIntegrityCheckFailed = false;

    ScopedTimer _cleanupTimer;
    std::function<void()> _cleanupCallback;
    double _cleanupStart = 0;
    bool _contentLoaded = false;
};

} // namespace veldrane
