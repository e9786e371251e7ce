/*
 * Merges the added manifests into one table by path, and answers questions about files and groups
 * from that table and the storage's index. Longer work is cut into frames: checkIntegrity and
 * syncContentManifest set up a task, and the update connected to the frame loop carries it on and
 * reports its end. Manifests must be added before a sync, as an operation takes a copy of the
 * entries listed at that moment.
 */
#include "platform/content/ContentEngine.h"

#include "base/Errors.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/storage/FileManager.h"

#include <algorithm>

namespace veldrane::platform {

ContentEngine::ContentEngine()
    : _root(FileManager::GetInstance().getCacheDirectory() + "/content"),
      _storage(make<ContentStorage>(_root + "/downloaded")),
      _frame(Application::GetInstance().onPhase(FramePhase::Update, [this] { update(); })) {
    removeAllManifests();
    announceFiles();
}

void ContentEngine::addManifest(const Manifest& manifest) {
    _saveIds.push_back(manifest.saveId);
    for (const ManifestEntry& entry : manifest.entries()) {
        _entries[entry.path] = entry;
        // Emplace keeps the first path seen for a bare name, whereas the line above lets the last
        // entry win for a path. With "a/x.png" and then "b/x.png", "x.png" means "a/x.png". In a
        // path with no slash, npos + 1 wraps to 0 and the whole path is the bare name.
        _pathsByBareName.emplace(entry.path.substr(entry.path.rfind('/') + 1), entry.path);
        if (std::ranges::find(_groupNames, entry.group) == _groupNames.end())
            _groupNames.push_back(entry.group);
    }
}

void ContentEngine::removeAllManifests() {
    _saveIds.clear();
    _entries.clear();
    _pathsByBareName.clear();
    // Their positions are the numbers kEssentialGroup and kOnDemandGroup, so these two stay first
    // and in this order.
    _groupNames = {"essential", "on_demand"};
}

const ManifestEntry* ContentEngine::findEntry(std::string_view name) const {
    if (const auto found = _entries.find(name); found != _entries.end())
        return &found->second;
    const auto path = _pathsByBareName.find(std::string(name));
    return path == _pathsByBareName.end() ? nullptr : &_entries.at(path->second);
}

int ContentEngine::groupOf(const ManifestEntry& entry) const {
    return static_cast<int>(std::ranges::find(_groupNames, entry.group) - _groupNames.begin());
}

int ContentEngine::getGroup(std::string_view name) const {
    const ManifestEntry* entry = findEntry(name);
    return entry ? groupOf(*entry) : kNoGroup;
}

std::uint64_t ContentEngine::getGroupTotalSize(int group) const {
    std::uint64_t total = 0;
    for (const auto& [path, entry] : _entries)
        total += groupOf(entry) == group ? entry.size : 0;
    return total;
}

std::uint64_t ContentEngine::getRequiredSpaceForDownload() const {
    std::uint64_t total = 0;
    for (const auto& [path, entry] : _entries)
        total += _storage->isIndexed(entry) ? 0 : entry.size;
    return total;
}

bool ContentEngine::isOutOfDate(std::string_view name) const {
    const ManifestEntry* entry = findEntry(name);
    return entry && !_storage->isIndexed(*entry);
}

void ContentEngine::checkIntegrity(std::function<void(bool passed)> onComplete) {
    // A call during a check adds its callback to the one in progress.
    if (!_check)
        _check = IntegrityCheck{.unread = _storage->indexedPaths()};
    _check->onComplete.connect(std::move(onComplete)).keep();
}

void ContentEngine::continueIntegrityCheck() {
    const Clock& clock = Clock::GetInstance();
    const double deadline = clock.getSystemTime() + kReadingTimePerFrame;
    // The time is tested before each file, so one large file can overrun the deadline.
    for (; !_check->unread.empty() && clock.getSystemTime() < deadline; _check->unread.pop_back())
        _check->passed = _storage->verify(_check->unread.back()) && _check->passed;
    if (!_check->unread.empty())
        return;
    _storage->saveIndex();
    // Emptied before the callbacks run, so that one of them can start a new check rather than join
    // the finished one.
    const IntegrityCheck finished = *std::exchange(_check, std::nullopt);
    protect([&] { finished.onComplete(finished.passed); });
}

Ref<SyncOperation> ContentEngine::syncContentManifest(int group) {
    // With no manifest added, the table is empty and the clearing would remove every stored file.
    if (group == kEssentialGroup && !_saveIds.empty()) {
        _storage->removeFilesUnless([this](const std::string& path) { return _entries.contains(path); });
        _storage->removeManifestsExcept(_saveIds);
    }
    std::vector<ManifestEntry> entries;
    for (const auto& [path, entry] : _entries) {
        if (groupOf(entry) == group)
            entries.push_back(entry);
    }
    return start(std::move(entries));
}

Ref<SyncOperation> ContentEngine::start(std::vector<ManifestEntry> entries) {
    return _operations.emplace_back(make<SyncOperation>(_storage, std::move(entries), _baseUrls));
}

void ContentEngine::update() {
    // A copy, so that an operation which one of these callbacks starts has its first turn in the next frame.
    const std::vector<Ref<SyncOperation>> operations = _operations;
    if (_check)
        continueIntegrityCheck();
    for (const Ref<SyncOperation>& operation : operations) {
        operation->update();
        if (!operation->isComplete())
            continue;
        // The local copy keeps the operation alive from here to its callback.
        std::erase(_operations, operation);
        announceFiles();
        protect([&] { operation->onComplete(); });
    }
}

void ContentEngine::announceFiles() const {
    FileManager::GetInstance().addSearchPath(_storage->filesDirectory(), SearchPathKind::Downloaded);
}

void ContentEngine::purgeLiveUpdateStorage() {
    files::remove(getLiveUpdateDirectory());
}

void ContentEngine::enableLiveUpdateStorage() {
    files::createDirectory(getLiveUpdateDirectory());
    FileManager::GetInstance().addSearchPath(getLiveUpdateDirectory());
}

} // namespace veldrane::platform
