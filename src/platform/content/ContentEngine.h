#pragma once

#include "base/Runtime.h"
#include "platform/content/SyncOperation.h"

#include <functional>
#include <unordered_map>

namespace veldrane::platform {

inline constexpr std::string_view kContentSyncProgressNotification = "ContentSyncProgress";

/// Keeps the downloaded content in line with the manifests. `FileManager` finds and reads the files.
///
/// A file's name is its path in a manifest, or the last step of that path.
class ContentEngine final : public Singleton<ContentEngine> {
public:
    /// The groups "essential" and "on_demand". Any others are numbered from 2, in the order of the manifests.
    static constexpr int kEssentialGroup = 0;
    static constexpr int kOnDemandGroup = 1;
    static constexpr int kNoGroup = -1;
    /// Seconds of a frame that a check or a scan may spend on reading files.
    static constexpr double kReadingTimePerFrame = 0.012;

    ContentEngine();

    ContentStorage& storage() const { return *_storage; }
    /// In order of preference. A file's address is one of them followed by its path.
    void setBaseCdnUrls(std::vector<std::string> urls) { _baseUrls = std::move(urls); }

    /// Where two manifests list a path, the later one holds.
    void addManifest(const Manifest& manifest);
    void removeAllManifests();

    int getGroup(std::string_view name) const;
    std::uint64_t getGroupTotalSize(int group) const;
    /// The bytes, of all groups, that are not stored yet.
    std::uint64_t getRequiredSpaceForDownload() const;
    /// Whether a manifest lists the file and the stored one is missing or another.
    bool isOutOfDate(std::string_view name) const;

    /// Reads every stored file, over several frames, and removes the damaged ones. Reports whether all were whole.
    void checkIntegrity(std::function<void(bool passed)> onComplete);

    /// An operation runs to its end whether or not it is kept. That of the essential group first clears away the files
    /// and the saved manifests that are no longer named.
    Ref<SyncOperation> syncContentManifest(int group);

    /// A folder in which a developer's tools put files that hide all other content.
    std::string getLiveUpdateDirectory() const { return _root + "/live_update"; }
    void purgeLiveUpdateStorage();
    void enableLiveUpdateStorage();

private:
    struct IntegrityCheck {
        std::vector<std::string> unread;
        bool passed = true;
        Signal<bool> onComplete;
    };

    const ManifestEntry* findEntry(std::string_view name) const;
    int groupOf(const ManifestEntry& entry) const;
    Ref<SyncOperation> start(std::vector<ManifestEntry> entries);
    void update();
    void continueIntegrityCheck();
    void announceFiles() const;

    std::string _root;
    Ref<ContentStorage> _storage;
    std::vector<std::string> _baseUrls;
    std::vector<std::string> _saveIds;
    std::map<std::string, ManifestEntry, std::less<>> _entries;
    std::unordered_map<std::string, std::string> _pathsByBareName;
    std::vector<std::string> _groupNames;
    std::optional<IntegrityCheck> _check;
    std::vector<Ref<SyncOperation>> _operations;
    Connection _frame;
};

} // namespace veldrane::platform
