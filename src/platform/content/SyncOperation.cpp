/*
 * Downloads the entries that the storage does not hold, driven by calls of update. A scan first
 * collects the indices of the missing entries, then the stream requests them in rounds. An index
 * moves from _waiting to _requested, and from there either out of the sets, when its file is
 * installed or given up, or to _failed, which becomes _waiting in the next round. Responses come
 * in through receive, which records what happened; the operation is completed in stream.
 */
#include "platform/content/SyncOperation.h"

#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <array>

namespace veldrane::platform {
namespace {

/// Enough to keep the transport busy from one frame to the next.
constexpr std::size_t kMaxRequested = 1024;
// Raised to the number of base addresses where there are more, so that each has a turn.
constexpr std::size_t kMinRounds = 4;
/// Times the number of the round. Together the pauses outlast the time that it takes to notice a lost network.
constexpr double kRoundDelay = 1;

} // namespace

std::string_view syncResultName(SyncResult result) {
    constexpr std::array<std::string_view, 4> kNames = {"running", "success", "incomplete", "storage error"};
    return kNames[static_cast<std::size_t>(result)];
}

SyncOperation::SyncOperation(Ref<ContentStorage> storage, std::vector<ManifestEntry> entries,
                             std::vector<std::string> baseUrls)
    : _storage(std::move(storage)), _client(make<HttpClient>()), _entries(std::move(entries)),
      _baseUrls(std::move(baseUrls)) {}

SyncOperation::~SyncOperation() = default;

void SyncOperation::setPaused(bool paused) {
    _paused = paused;
    if (!paused)
        return;
    _client->cancelAll();
    // What has just failed has probably done so for the reason of the pause, so it does not count.
    _waiting.merge(_requested);
    _waiting.merge(_failed);
    // Whatever was moved back gets its full number of rounds again, with no pause before the
    // first.
    _round = 0;
    _roundStart = 0;
}

void SyncOperation::update() {
    if (_paused || isComplete())
        return;
    if (_phase == Phase::Scan)
        scan();
    // Not an else: a scan that has just ended goes on to stream in the same call.
    if (_phase == Phase::Stream)
        stream();
}

void SyncOperation::scan() {
    const double deadline = systemTime() + ContentEngine::kReadingTimePerFrame;
    for (; _scanned < _entries.size() && systemTime() < deadline; ++_scanned) {
        if (!_storage->holds(_entries[_scanned]))
            _waiting.insert(_scanned);
    }
    postProgress();
    if (_scanned == _entries.size())
        beginStream();
}

void SyncOperation::beginStream() {
    _phase = Phase::Stream;
    for (const std::size_t entry : _waiting) {
        _totalBytes += _entries[entry].size;
        // If the program is killed after a new file is in place but before the index is saved, the
        // old digest would make verify remove that good file. Without an index entry, holds
        // compares the file with the manifest and keeps it. So the paths are forgotten, and the
        // index saved, before the first request.
        _storage->forget(_entries[entry].path);
    }
    _storage->saveIndex();
    _outOfSpace = _totalBytes > _storage->freeSpace();
    _hasNews = !_waiting.empty();
}

void SyncOperation::stream() {
    if (_outOfSpace)
        return complete(SyncResult::StorageError);
    if (std::exchange(_hasNews, false))
        postProgress();
    // A listener to the progress may have paused the operation.
    if (_paused)
        return;

    if (_waiting.empty() && _requested.empty()) {
        if (_failed.empty())
            return complete(_errorCount == 0 ? SyncResult::Success : SyncResult::Incomplete);
        _waiting.swap(_failed);
        // Round 1 waits one second, round 2 two and round 3 three, which makes 6 seconds in all
        // for four rounds.
        _roundStart = systemTime() + kRoundDelay * static_cast<double>(++_round);
    }
    if (systemTime() < _roundStart)
        return;
    while (!_waiting.empty() && _requested.size() < kMaxRequested)
        request(_waiting.extract(_waiting.begin()).value());
}

void SyncOperation::request(std::size_t entry) {
    // With three addresses, rounds 0 to 3 use the first, second, third and then the first again.
    const std::string baseUrl = _baseUrls.empty() ? std::string() : _baseUrls[_round % _baseUrls.size()];
    const std::string incomingPath = _storage->makeIncomingPath();
    _requested.insert(entry);
    _client->enqueueRequest({.url = baseUrl + percentEncode(_entries[entry].path, "/"),
                             .downloadPath = incomingPath,
                             .expectedBytes = _entries[entry].size},
                            [=, this](const HttpResponse& response) { receive(entry, incomingPath, response); });
}

void SyncOperation::receive(std::size_t entry, const std::string& incomingPath, const HttpResponse& response) {
    _requested.erase(entry);
    _wireBytes += response.wireBytes;
    if (response.error && response.error->code == HttpError::Code::Storage) {
        _outOfSpace = true;
        return;
    }
    if (!response.isOk())
        return fail(entry, response.error ? response.error->message : "status " + std::to_string(response.statusCode));

    switch (_storage->install(_entries[entry], incomingPath)) {
    case ContentStorage::Installation::WrongContent: return fail(entry, "its digest is not the manifest's");
    case ContentStorage::Installation::CannotWrite: _outOfSpace = true; return;
    case ContentStorage::Installation::Done:
        ++_fileCount;
        _syncedBytes += _entries[entry].size;
        _hasNews = true;
    }
}

bool SyncOperation::isLastRound() const {
    // Rounds count from 0, so with two addresses round 3 is the last: 3 + 1 >= max(4, 2).
    return _round + 1 >= std::max(kMinRounds, _baseUrls.size());
}

void SyncOperation::fail(std::size_t entry, const std::string& reason) {
    _errorMessage = _entries[entry].path + ": " + reason;
    if (!isLastRound()) {
        _failed.insert(entry);
        return;
    }
    // The entry goes into no set, so that the stream can still run dry and end.
    ++_errorCount;
    onContentStreamError();
}

void SyncOperation::postProgress() {
    // The total is 0 until the scan ends, and stays so when no file is missing.
    const double progress = _totalBytes > 0 ? static_cast<double>(_syncedBytes) / static_cast<double>(_totalBytes) : 0;
    ZRNotificationCenter::GetInstance().post(kContentSyncProgressNotification,
                                             {{"phase", _phase == Phase::Scan ? "scan" : "stream"},
                                              {"progress", progress},
                                              {"synced_bytes", _syncedBytes},
                                              {"total_bytes", _totalBytes},
                                              {"wire_bytes", _wireBytes}});
}

void SyncOperation::complete(SyncResult result) {
    _client->cancelAll();
    // Saved after failures too, so that the next run finds the files that did arrive.
    _storage->saveIndex();
    _result = result;
}

} // namespace veldrane::platform
