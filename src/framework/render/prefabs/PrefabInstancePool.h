#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class PrefabPrototype;
} // namespace scenegraph

/// Keeps instances ready of prefabs that are shown many times at once. A pool that runs empty doubles.
class PrefabInstancePool final : public Singleton<PrefabInstancePool> {
public:
    using Instance = Ref<scenegraph::Node>;

    PrefabInstancePool();

    /// Makes sure that so many instances of each prefab are ready.
    void warmup(const std::map<std::string, int>& config);
    /// `onloaded` runs at once for an instance that was ready. Empty when the prefab cannot be had.
    Instance getInstance(const std::string& prefab, std::function<void(const Instance&)> onloaded = {});
    void recycle(Instance instance, const std::string& prefab);
    Instance createInstance(const std::string& prefab, Ref<const scenegraph::PrefabPrototype> prototype = {}) const;
    /// How many are ready.
    int getAvailableIdx(const std::string& prefab) const;
    void onMemoryWarning();

private:
    struct Pool {
        std::vector<Instance> ready;
        /// Counts those that are handed out too.
        int size = 0;
    };

    void fill(Pool& pool, const std::string& prefab, int count) const;

    std::map<std::string, Pool> _pools;
    Connection _memoryWarning;
};

} // namespace veldrane
