#pragma once

#include "platform/app/ZRTimer.h"

#include <string>

namespace veldrane {

namespace scenegraph {
class Node;
}

/// One entry of the `PrefabCache`.
class CachedPrefab final : public Object {
public:
    CachedPrefab(std::string tag, std::string name, Ref<scenegraph::Node> instance, int requestId,
                 double aliveThreshold);

    /// Lets the instance go that many seconds from now. Zero or less only stops a running count.
    void setExpireTime(double seconds);
    void cancelExpireTimer() { _expireTimer.cancel(); }
    void destroy();

    const std::string tag;
    const std::string name;
    const int request_id;
    /// Seconds, or one of the cache's special expiries.
    double alive_threshold;
    /// When the entry was made.
    const double last_ref_time;
    /// Empty once expired or destroyed.
    Ref<scenegraph::Node> prefab_instance;

private:
    ScopedTimer _expireTimer;
};

} // namespace veldrane
