/*
 * Hands out prefab instances from a stock per prefab name and takes them back. getInstance pops a
 * ready one or, when none is left, creates one and refills the stock by doubling the pool's size;
 * recycle returns an instance to the stock.
 */
#include "framework/render/prefabs/PrefabInstancePool.h"

#include "base/Log.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

#include <algorithm>

namespace veldrane {

using scenegraph::PrefabManager;

PrefabInstancePool::PrefabInstancePool()
    : _memoryWarning(ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationMemoryWarning,
                                                                     [this] { onMemoryWarning(); })) {}

void PrefabInstancePool::warmup(const std::map<std::string, int>& config) {
    for (const auto& [prefab, count] : config) {
        Pool& pool = _pools[prefab];
        // Instances in use do not count: with 3 ready and a count of 5, 2 more are made.
        if (std::ssize(pool.ready) >= count)
            continue;
        fill(pool, prefab, count);
        pool.size = std::max(pool.size, count);
    }
}

PrefabInstancePool::Instance PrefabInstancePool::getInstance(const std::string& prefab,
                                                             std::function<void(const Instance&)> onloaded) {
    Pool& pool = _pools[prefab];
    if (!pool.ready.empty()) {
        const Instance instance = pool.ready.back();
        pool.ready.pop_back();
        if (onloaded)
            onloaded(instance);
        return instance;
    }

    const Instance instance = createInstance(prefab);
    if (!instance)
        return nullptr;
    // The callback sits in the node's own component, so it takes a plain pointer; a Ref would make
    // the node keep itself alive.
    if (onloaded)
        instance->getPrefabComponent()->setOnLoadedCallback(
            instance->guard([onloaded, node = instance.get()] { onloaded(node); }));
    // With a size of 4, all in use, the target is 8: the one just created plus 3 ready. A size of
    // 0 goes to 2, with 1 ready.
    const int target = std::max(2, 2 * pool.size);
    fill(pool, prefab, target - pool.size - 1);
    pool.size = target;
    return instance;
}

void PrefabInstancePool::recycle(Instance instance, const std::string& prefab) {
    instance->removeFromParent();
    // Otherwise the last user's callback could still fire for the next one.
    instance->getPrefabComponent()->clearOnLoadedCallback();
    // A name without a pool starts at size 1 for this instance; an existing pool's size stays.
    _pools.try_emplace(prefab, Pool{{}, 1}).first->second.ready.push_back(std::move(instance));
}

PrefabInstancePool::Instance
PrefabInstancePool::createInstance(const std::string& prefab, Ref<const scenegraph::PrefabPrototype> prototype) const {
    if (!prototype)
        prototype = PrefabManager::GetInstance().getPrototype(prefab);
    return prototype ? prototype->createInstance() : nullptr;
}

int PrefabInstancePool::getAvailableIdx(const std::string& prefab) const {
    const auto found = _pools.find(prefab);
    return found == _pools.end() ? 0 : static_cast<int>(found->second.ready.size());
}

void PrefabInstancePool::onMemoryWarning() {
    int released = 0;
    for (auto& [prefab, pool] : _pools) {
        const int dropped = static_cast<int>(std::exchange(pool.ready, {}).size());
        // What remains stands for instances in use: size 8 with 3 ready becomes 5. Instances from
        // a direct createInstance can be recycled into a pool that never counted them, hence the
        // floor of 0.
        pool.size = std::max(0, pool.size - dropped);
        released += dropped;
    }
    log::info("on memory warning, clean up PrefabInstancePool, released %s prefabs", released);
}

void PrefabInstancePool::fill(Pool& pool, const std::string& prefab, int count) const {
    // Looked up once for the whole batch; without a prototype nothing is added.
    const auto prototype = PrefabManager::GetInstance().getPrototype(prefab);
    while (prototype && std::ssize(pool.ready) < count)
        pool.ready.push_back(createInstance(prefab, prototype));
}

} // namespace veldrane
