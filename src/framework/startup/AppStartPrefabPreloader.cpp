/*
 * Requests a fixed list of prefab files from the cache in a spawned task and polls a counter until
 * it reaches zero or the time is up. `SetPrefabs` has to run before `Start`, which otherwise finds
 * nothing to wait for and calls back at once. The task, the timer and the load callbacks share the
 * singleton `Preload`, and a load that reports back takes one off its counter.
 */
#include "framework/startup/AppStartPrefabPreloader.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/prefabs/PrefabCache.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRTimer.h"
#include "platform/storage/FileManager.h"

namespace veldrane::AppStartPrefabPreloader {
namespace {

constexpr double kPollInterval = 0.1;

struct Preload final : Singleton<Preload> {
    std::optional<std::vector<std::string>> list;
    std::size_t numPrefabsToLoad = 0;
    ScopedTask task;
    ScopedTimer timeout;
    /// Keeps the loads of an earlier start from being counted.
    Lifetime loads;
};

void requestAll() {
    Preload& preload = Preload::GetInstance();
    for (const std::string& file : *preload.list) {
        TaskScheduler::GetInstance().yieldOnTimeout();
        const auto onCached = [&preload](const Ref<scenegraph::Node>&) { --preload.numPrefabsToLoad; };
        PrefabCache::GetInstance().cachePrefab(file, file, PrefabCache::NEVER_EXPIRE, preload.loads.guard(onCached),
                                               /*skip_load_time_check=*/true);
    }
}

} // namespace

void SetPrefabs(const std::vector<std::string>& files) {
    auto& list = Preload::GetInstance().list;
    if (list)
        throw ScriptError("PreloadList already set");
    // Emplaced before the loop, so that a list that ends up empty also counts as set.
    list.emplace();
    for (const std::string& file : files) {
        if (platform::FileManager::GetInstance().findContent(file))
            list->push_back(file);
        else
            log::trace("AppStartPrefabPreloader: cannot find prefab to preload: %s", file);
    }
}

void Start(std::function<void()> continuation) {
    Preload& preload = Preload::GetInstance();
    preload.numPrefabsToLoad = preload.list ? preload.list->size() : 0;
    if (preload.numPrefabsToLoad == 0)
        return continuation();

    // Has to come before the new spawn: a late load of an earlier start would otherwise lower the
    // new count, ending the wait early or wrapping the unsigned number below zero.
    cancelPreloading();
    preload.task = TaskScheduler::GetInstance().spawn(requestAll);
    preload.timeout = make<ZRTimer>(kPollInterval, true, [&preload, startTime = systemTime(), continuation] {
        // The limit is tested only on a tick, so with 7 seconds and a tick of 0.1 the continuation
        // comes slightly after the limit. Loads that never report back end here too.
        if (preload.numPrefabsToLoad > 0 && systemTime() - startTime <= TIMEOUT_SECONDS)
            return;
        cancelPreloading();
        cancelTimeout();
        continuation();
    });
}

void cancelPreloading() {
    Preload::GetInstance().task.cancel();
    Preload::GetInstance().loads.reset();
}

void cancelTimeout() {
    Preload::GetInstance().timeout.cancel();
}

} // namespace veldrane::AppStartPrefabPreloader
