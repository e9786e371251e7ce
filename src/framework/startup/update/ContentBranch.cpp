/*
 * Brings the essential content up to date before the game starts. startSyncContent asks the server
 * for the manifest configuration; manifests that cannot all be loaded from disk are downloaded,
 * and attemptContentSync starts the sync once the engine and the manifests are ready.
 * onContentSyncCompleted then retries after a storage error, reports missing files, or calls the
 * callback that startSyncContent was given. The shared SelfUpdateUtils holds the manifests and
 * request statuses, and _updatingContent keeps a second sync from starting during the first.
 */
#include "framework/startup/update/ContentBranch.h"

#include "base/Log.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/StartupPatch.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/splash/ContentLoader.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

namespace veldrane {

using namespace platform;
using namespace StartupErrors;

namespace {

constexpr double kStorageRetryDelay = 0.5;

SelfUpdateUtils& utils() {
    return SelfUpdateUtils::GetInstance();
}

void reportInvalidResponse() {
    handleError(formatText("This server environment might not support client version %s\n"
                           "Please check the server logs for errors.\n%s",
                           ApplicationInfo::GetInstance().version, ZRConfig::text("ssl_server"_k)),
                makeCode(kCSContextManifestDownload, kCSErrorRejected));
}

std::string describeManifestFailure(const HttpResponse& response) {
    if (response.error)
        return response.error->message;
    return response.isOk() ? "Invalid manifest data" : describeStatus(response);
}

// Reached when the record has no other address to try. A good status with a bad body is reported
// directly, while the rest goes to the error server with the HTTP status, such as 404, or with
// kErrorManifestFailed if the response carries an error.
void reportLastManifestFailure(const HttpResponse& response) {
    utils().request_status.manifest = RequestStatus::Failed;
    if (response.isOk())
        return handleError(describeManifestFailure(response),
                           makeCode(kCSContextManifestDownload, kCSErrorResponseInvalid));
    log::error("All the manifest extension urls failed. Making request to error server");
    makeRequestToErrorServer(response.error ? kErrorManifestFailed : response.statusCode);
}

// A zero stamp means that the point was not reached. A sync that never entered the stream phase
// gets the end of init and the start of sync here, which leaves it a duration near zero.
void closeProfile() {
    SelfUpdateProfile& profile = SelfUpdateProfile::GetInstance();
    if (profile.init.end_ts == 0)
        profile.init.stampEnd();
    if (profile.sync.start_ts == 0)
        profile.sync.stampStart();
    profile.sync.stampEnd();
    profile.g_syncTime = millisecondsSince(profile.init.start_ts);
}

} // namespace

void ContentBranch::startSyncContent(std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    _apiSession = SelfUpdateUtils::createApiSession();
    if (!_apiSession)
        return;

    const auto onSuccess = [this](const Value& answer) {
        utils().request_status.manifest_config = RequestStatus::Responded;
        processManifestConfig(answer);
    };
    const auto onFailure = [](const Failure& failure) {
        utils().request_status.manifest_config = RequestStatus::Failed;
        log::error("Failed to request manifest configuration! ERROR: %s", failure.message);
        showErrorPageFor(failure, kCSContextManifestConfig);
    };
    utils().request_status.manifest_config = RequestStatus::Requested;
    _apiSession->nakedRequest(
        {.controller = "asset", .action = "manifest", .params = {{"client", ClientData::asJson()}}},
        MakeJsonResponseHandler(onSuccess, onFailure));
}

// A patch code that is handled ends the work here. The override has to come before the manifests
// are given the configuration. If all of them load from disk, nothing is requested and the status
// becomes Skipped.
void ContentBranch::processManifestConfig(const Value& answer) {
    if (StartupPatch::handlePatchCode(answer["patch"_k]))
        return;
    ManifestConfig config = ManifestConfig::FromAnswer(answer);
    config.overrideContentServer();
    utils().manifests.processManifestConfig(config);
    if (!utils().manifests.loadAllManifestsFromDisk())
        return requestPendingManifests();
    utils().request_status.manifest = RequestStatus::Skipped;
    attemptContentSync();
}

// An answer that yields no manifests at all is reported as a client version that the server may
// not support.
void ContentBranch::requestPendingManifests() {
    if (utils().manifests.empty())
        return reportInvalidResponse();
    for (ManifestRecord* record : utils().manifests.pending())
        requestSingleManifest(*record);
    utils().request_status.manifest = RequestStatus::Requested;
    _manifestDownloadStart = systemTime();
}

// The handler keeps a reference to the record, so the manifest list must not drop it while the
// request runs.
void ContentBranch::requestSingleManifest(ManifestRecord& record) {
    log::info("SelfUpdate:requestSingleManifest: %s", record.pendingUrl());
    utils().getHttpClient().enqueueRequest({.url = record.pendingUrl()}, [this, &record](const HttpResponse& response) {
        onPendingManifestRequestCompleted(record, response);
    });
}

// As long as prepareFallback succeeds, the record is requested again. A success returns early
// while other records are pending: of three manifests, the third to arrive starts the sync.
void ContentBranch::onPendingManifestRequestCompleted(ManifestRecord& record, const HttpResponse& response) {
    if (!response.isOk() || !record.addPayload(response.body)) {
        log::warning("SelfUpdate:onPendingManifestRequestCompleted: %s: %s", response.url,
                     describeManifestFailure(response));
        return record.prepareFallback() ? requestSingleManifest(record) : reportLastManifestFailure(response);
    }
    if (!utils().manifests.pending().empty())
        return;
    SelfUpdateProfile::GetInstance().g_manifestTotalTime = millisecondsSince(_manifestDownloadStart);
    utils().request_status.manifest = RequestStatus::Responded;
    attemptContentSync();
}

// A call that comes too early or during a sync only stamps the connect time and logs, so whichever
// condition is met last must be followed by another call.
void ContentBranch::attemptContentSync() {
    SelfUpdateProfile::GetInstance().connect.stampEnd();
    const bool engineReady = utils().isContentEngineReady();
    const bool manifestsReady = utils().manifests.allManifestsReady();
    if (!engineReady || !manifestsReady || _updatingContent)
        return log::debug("Not all conditions are ready for content sync .. %s %s %s", engineReady, manifestsReady,
                          _updatingContent);

    _updatingContent = true;
    SelfUpdateProfile::GetInstance().init.stampStart();
    utils().setDiagnosticInfo();
    KavrinMetrics::publishContentIntegrityCheck();
    startSync();
}

void ContentBranch::startSync() {
    ContentLoader& loader = ContentLoader::GetInstance();
    loader.progressPhaseScan();

    ContentEngine& engine = ContentEngine::GetInstance();
    // Clearing the engine first lets a retry after a storage error begin with the current
    // manifests and no leftovers.
    engine.removeAllManifests();
    utils().manifests.addAllManifestsInEngine();
    const Ref<SyncOperation> operation = engine.syncContentManifest(ContentEngine::kEssentialGroup);
    utils().setSyncOperation(operation);
    loader.setCurrentSyncOperation(*operation, ContentEngine::kEssentialGroup);
    // The listener holds a reference to the operation, which keeps it alive until its result has
    // been read.
    loader.addCompleteListener([this, operation] { onContentSyncCompleted(*operation); });

    if (!Reachability::GetInstance().isReachable()) {
        log::warning("SelfUpdate: net is not reachable, pausing sync operation");
        operation->setPaused(true);
    }
    _progress = ZRNotificationCenter::GetInstance().addObserver(
        kContentSyncProgressNotification, [this](const Notification& note) { onSyncProgressUpdate(note.userInfo); });
}

// Only the first message of the stream phase matters: it ends the init measurement, starts that of
// the sync and supplies the byte count, and the observer is then dropped.
void ContentBranch::onSyncProgressUpdate(const Value& progress) {
    SelfUpdateProfile& profile = SelfUpdateProfile::GetInstance();
    if (progress["phase"_k] != "stream")
        return;
    if (profile.init.end_ts == 0) {
        profile.init.stampEnd();
        profile.sync.stampStart();
        profile.syncSize = progress["wire_bytes"_k].integer64();
    }
    _progress.disconnect();
}

// The counts are recorded before the result is examined, so failed syncs have them as well. A
// storage error or an incomplete sync returns before the callback; any other result passes as
// complete.
void ContentBranch::onContentSyncCompleted(const SyncOperation& operation) {
    NativeCrashHandler::GetInstance().set(CrashSlot::SyncStatus, syncResultName(operation.getResult()));
    SelfUpdateProfile& profile = SelfUpdateProfile::GetInstance();
    profile.g_syncedFiles = operation.getFileCount();
    profile.g_syncErrorCount = operation.getErrorCount();
    profile.g_syncFailedPatchesCount = operation.getFailedPatchCount();
    if (operation.getResult() == SyncResult::StorageError)
        return StartupAlerts::alertStorageError([this] { onStorageAlertCallback(); });
    // The essential files are those that the game cannot start without; one that is missing would leave, say, the HUD
    // without its style. The next start fetches what is still missing.
    if (operation.getResult() == SyncResult::Incomplete)
        return handleError(formatText("%d essential content files could not be downloaded; the last: %s",
                                      operation.getErrorCount(), operation.getErrorMessage()),
                           makeCode(kCSContextManifestDownload, kCSErrorResponseInsufficient));

    closeProfile();
    ZRNotificationCenter::GetInstance().post(kContentSyncCompleteNotification);
    _completed = true;
    _onComplete();
}

// attemptContentSync refuses to run while the flag is up, so it is lowered here, before the timer
// fires half a second later. Without that the retry would end in the log line.
void ContentBranch::onStorageAlertCallback() {
    _retry = make<ZRTimer>(kStorageRetryDelay, [this] { attemptContentSync(); });
    _updatingContent = false;
}

} // namespace veldrane
