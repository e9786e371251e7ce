/*
 * Turns requests to cache a prefab into loads and keeps the results in one list. cachePrefab notes
 * the tag in _queuedPrefabs, the loader answers later, and finishLoad passes the node to
 * addToCache if the tag is still queued. An entry whose timer has run stays listed without its
 * instance until a later call sweeps it out, so lookups check the instance as well as the entry.
 */
#include "framework/render/prefabs/PrefabCache.h"

#include "base/Log.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

namespace {

// Below zero only exact matches pass: 0, -0.5 and -3 are all refused.
bool isValidExpiry(double expiry) {
    return expiry > 0 || expiry == PrefabCache::NEVER_EXPIRE || expiry == PrefabCache::ONE_TIME;
}

} // namespace

void PrefabCache::init() {
    _memoryWarning = ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationMemoryWarning,
                                                                     [this] { onMemoryWarning(); });
}

void PrefabCache::cachePrefab(const std::string& prefab_name, std::string tag, double expire_time, Callback callback,
                              bool skip_load_time_check) {
    if (!isValidExpiry(expire_time))
        return log::critical("PrefabCache cachePrefab needs a valid expire time");
    if (prefab_name.empty())
        return log::critical("PrefabCache cachePrefab needs a valid prefab name");
    if (tag.empty())
        tag = prefab_name;
    if (isCached(prefab_name) || isQueued(tag, prefab_name))
        return;
    // A live entry holds the tag: only its countdown is set anew, nothing loads and the callback
    // does not run.
    if (isCached(tag))
        return find(tag)->setExpireTime(expire_time);

    // Noted before the load starts, so that a second call for the same pair stops at isQueued.
    _queuedPrefabs[tag] = prefab_name;
    const auto onLoaded = [=, this](const LoadedPrefab& loaded) {
        if (finishLoad(prefab_name, tag, expire_time, loaded) && callback)
            callback(loaded.node);
    };
    PrefabLoader::LoadPrefab(guard(onLoaded), prefab_name,
                             {.saveInCache = true, .skip_load_time_check = skip_load_time_check});
}

bool PrefabCache::finishLoad(const std::string& name, const std::string& tag, double expiry,
                             const LoadedPrefab& loaded) {
    // Read before the erase, which would turn the answer to no. An unloadPrefabAt during the load
    // does the same.
    const bool wanted = isQueued(tag, name);
    if (wanted || loaded.node)
        _queuedPrefabs.erase(tag);
    if (!loaded.node) {
        log::critical("Failed to cache prefab instance %s", name);
        return false;
    }
    if (wanted)
        addToCache(name, tag, loaded.node, loaded.requestId, expiry);
    return true;
}

void PrefabCache::addToCache(const std::string& prefab_name, const std::string& tag,
                             Ref<scenegraph::Node> prefab_instance, int request_id, double expire_time) {
    if (!isValidExpiry(expire_time))
        return log::critical("PrefabCache addToCache needs a valid expire time");
    if (prefab_instance && request_id == 0)
        return log::critical("PrefabCache addToCache needs a valid request_id along with prefab_instance");

    const auto entry = make<CachedPrefab>(tag, prefab_name, std::move(prefab_instance), request_id, expire_time);
    // The tag's old entry and the expired ones go first, so that they do not count toward the
    // limit.
    std::erase(_cachedPrefabs, find(tag));
    dropExpired();
    // Makes room for one: 30 entries give 30 + 1 - 30 = 1 to unload, 29 give 0.
    removeCachedEntries(size() + 1 - MAX_CACHE_ENTRIES);
    _cachedPrefabs.push_back(entry);
    entry->setExpireTime(expire_time);
}

Ref<CachedPrefab> PrefabCache::fetchCachedPrefab(std::string_view tag) {
    const Ref<CachedPrefab> entry = find(tag);
    if (!entry)
        return nullptr;
    // A one-time entry leaves the list here but still reaches the caller. A timed one stays and
    // its timer runs on, so its instance can go while the caller holds the entry.
    if (!entry->prefab_instance || entry->alive_threshold == ONE_TIME)
        std::erase(_cachedPrefabs, entry);
    if (entry->prefab_instance)
        return entry;
    entry->destroy();
    return nullptr;
}

bool PrefabCache::isCached(std::string_view key) const {
    const Ref<CachedPrefab> entry = find(key);
    return entry && entry->prefab_instance;
}

bool PrefabCache::isQueued(const std::string& tag, std::string_view prefab_name) const {
    const auto queued = _queuedPrefabs.find(tag);
    return queued != _queuedPrefabs.end() && queued->second == prefab_name;
}

void PrefabCache::unloadPrefabAt(const std::string& tag) {
    _queuedPrefabs.erase(tag);
    if (const Ref<CachedPrefab> entry = find(tag); entry && entry->prefab_instance) {
        entry->destroy();
        std::erase(_cachedPrefabs, entry);
    }
}

void PrefabCache::clearCaches() {
    // Needed for the loop to end: unloadPrefabAt leaves an entry without an instance in the list,
    // so back() would never change.
    dropExpired();
    while (!_cachedPrefabs.empty())
        unloadPrefabAt(_cachedPrefabs.back()->tag);
}

void PrefabCache::removeCachedEntries(int count) {
    if (count <= 0)
        return;
    dropExpired();
    // Counted after the sweep: a warning with 5 entries asks for 3, and if 2 had expired, the 3
    // live ones go.
    for (int left = std::min(count, size()); left > 0; --left) {
        const Ref<CachedPrefab> oldest = _cachedPrefabs.front();
        log::critical("PrefabCache will unload cached prefab %s due to memory warning. Num in cache: %s", oldest->name,
                      size());
        unloadPrefabAt(oldest->tag);
    }
}

Ref<CachedPrefab> PrefabCache::find(std::string_view tag) const {
    const auto found =
        std::ranges::find(_cachedPrefabs, tag, [](const auto& entry) -> std::string_view { return entry->tag; });
    return found == _cachedPrefabs.end() ? nullptr : *found;
}

void PrefabCache::dropExpired() {
    std::erase_if(_cachedPrefabs, [](const Ref<CachedPrefab>& entry) { return !entry->prefab_instance; });
}

} // namespace veldrane
