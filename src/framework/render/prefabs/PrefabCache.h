#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/render/prefabs/CachedPrefab.h"

#include <map>
#include <vector>

namespace veldrane {

struct LoadedPrefab;

/// Keeps loaded prefab instances alive under tags, so that later loads of their files are quick.
class PrefabCache final : public BaseController<PrefabCache> {
public:
    using Callback = std::function<void(const Ref<scenegraph::Node>&)>;

    /// An expiry is a positive number of seconds, or one of these. A one-time entry leaves at its first fetch.
    static constexpr double NEVER_EXPIRE = -1;
    static constexpr double ONE_TIME = -2;
    static constexpr int MAX_CACHE_ENTRIES = 30;

    /// An empty tag stands for the name. Calls back only if it had to load the prefab, and that succeeded.
    void cachePrefab(const std::string& prefab_name, std::string tag, double expire_time, Callback callback = {},
                     bool skip_load_time_check = false);
    void addToCache(const std::string& prefab_name, const std::string& tag, Ref<scenegraph::Node> prefab_instance,
                    int request_id, double expire_time);
    /// Empty when there is no entry, or it has expired.
    Ref<CachedPrefab> fetchCachedPrefab(std::string_view tag);

    bool isCached(std::string_view key) const;
    bool isQueued(const std::string& tag, std::string_view prefab_name) const;

    void unloadPrefabAt(const std::string& tag);
    void clearCaches();
    /// Unloads that many of the oldest.
    void removeCachedEntries(int count);
    void onMemoryWarning() { removeCachedEntries((size() + 1) / 2); }

private:
    void init() override;
    int size() const { return static_cast<int>(_cachedPrefabs.size()); }
    Ref<CachedPrefab> find(std::string_view tag) const;
    void dropExpired();
    /// Returns whether the prefab is there.
    bool finishLoad(const std::string& name, const std::string& tag, double expiry, const LoadedPrefab& loaded);

    /// Prefab names by tag.
    std::map<std::string, std::string> _queuedPrefabs;
    /// The oldest first.
    std::vector<Ref<CachedPrefab>> _cachedPrefabs;
    Connection _memoryWarning;
};

} // namespace veldrane
