#pragma once

#include "base/Signal.h"
#include "platform/content/ContentStorage.h"

#include <set>

namespace veldrane::platform {

class HttpClient;
struct HttpResponse;

enum class SyncResult {
    Running,
    Success,
    /// Some files could not be fetched.
    Incomplete,
    /// The files do not fit, or cannot be written.
    StorageError,
};

std::string_view syncResultName(SyncResult result);

/// Brings some files up to date: scans the stored ones, then downloads the rest side by side. Files that fail are asked
/// for again in a few later rounds, each from the next content server.
///
/// It posts "ContentSyncProgress" with `phase` ("scan" or "stream"), `progress` (the downloaded share, so 0 during the
/// scan), `synced_bytes`, `total_bytes` and `wire_bytes`. `ContentEngine` makes it and runs it to its end.
class SyncOperation final : public Object {
public:
    SyncOperation(Ref<ContentStorage> storage, std::vector<ManifestEntry> entries, std::vector<std::string> baseUrls);
    ~SyncOperation() override;

    /// Downloads that are under way start over after a pause; finished ones are kept.
    void setPaused(bool paused);
    bool isPaused() const { return _paused; }

    SyncResult getResult() const { return _result; }
    bool isComplete() const { return _result != SyncResult::Running; }
    /// Of the latest file that failed.
    const std::string& getErrorMessage() const { return _errorMessage; }
    /// The files that were downloaded, and those that were given up.
    int getFileCount() const { return _fileCount; }
    int getErrorCount() const { return _errorCount; }
    /// Files are always fetched whole, so there is no patch to fail.
    int getFailedPatchCount() const { return 0; }

    /// One frame's work.
    void update();

    Signal<> onComplete;
    /// A file was given up.
    Signal<> onContentStreamError;

private:
    enum class Phase { Scan, Stream };

    void scan();
    void beginStream();
    void stream();
    void request(std::size_t entry);
    void receive(std::size_t entry, const std::string& incomingPath, const HttpResponse& response);
    void fail(std::size_t entry, const std::string& reason);
    bool isLastRound() const;
    void postProgress();
    void complete(SyncResult result);

    Ref<ContentStorage> _storage;
    Ref<HttpClient> _client;
    std::vector<ManifestEntry> _entries;
    std::vector<std::string> _baseUrls;

    Phase _phase = Phase::Scan;
    std::size_t _scanned = 0;
    /// Positions in `_entries`.
    std::set<std::size_t> _waiting, _requested, _failed;
    std::size_t _round = 0;
    double _roundStart = 0;
    bool _paused = false;
    bool _outOfSpace = false;
    bool _hasNews = false;

    SyncResult _result = SyncResult::Running;
    std::string _errorMessage;
    int _fileCount = 0;
    int _errorCount = 0;
    std::uint64_t _totalBytes = 0;
    std::uint64_t _syncedBytes = 0;
    std::uint64_t _wireBytes = 0;
};

} // namespace veldrane::platform
