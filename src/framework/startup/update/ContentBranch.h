#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/ApiSession.h"

namespace veldrane {

namespace platform {
class SyncOperation;
}

class ManifestRecord;

/// The half of the start-up that asks where the content is, fetches its manifests and syncs the essential files.
class ContentBranch {
public:
    /// Does not call back when the branch fails, or when the server's patch takes over.
    void startSyncContent(std::function<void()> onComplete);
    /// Starts the sync if the stored content has been checked, the manifests are there and no sync has started yet.
    void attemptContentSync();
    void cleanup() { _progress.disconnect(); }

    bool isCompleted() const { return _completed; }

private:
    void processManifestConfig(const Value& answer);
    void requestPendingManifests();
    void requestSingleManifest(ManifestRecord& record);
    void onPendingManifestRequestCompleted(ManifestRecord& record, const platform::HttpResponse& response);

    void startSync();
    void onSyncProgressUpdate(const Value& progress);
    void onContentSyncCompleted(const platform::SyncOperation& operation);
    void onStorageAlertCallback();

    Ref<platform::ApiSession> _apiSession;
    std::function<void()> _onComplete;
    double _manifestDownloadStart = 0;
    bool _updatingContent = false;
    bool _completed = false;
    Connection _progress;
    ScopedTimer _retry;
};

} // namespace veldrane
