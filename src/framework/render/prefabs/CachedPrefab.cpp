/*
 * Holds one cached node and lets it go by timer or on demand; either way the entry itself stays
 * and only prefab_instance empties.
 */
#include "framework/render/prefabs/CachedPrefab.h"
#include "platform/app/SystemTime.h"

namespace veldrane {

CachedPrefab::CachedPrefab(std::string tag, std::string name, Ref<scenegraph::Node> instance, int requestId,
                           double aliveThreshold)
    : tag(std::move(tag)), name(std::move(name)), request_id(requestId), alive_threshold(aliveThreshold),
      last_ref_time(systemTime()), prefab_instance(std::move(instance)) {}

void CachedPrefab::setExpireTime(double seconds) {
    cancelExpireTimer();
    // Leaves alive_threshold as it was, so a special expiry given to the constructor survives this
    // call.
    if (seconds <= 0)
        return;
    alive_threshold = seconds;
    _expireTimer = make<ZRTimer>(seconds, [this] { prefab_instance.reset(); });
}

void CachedPrefab::destroy() {
    cancelExpireTimer();
    prefab_instance.reset();
}

} // namespace veldrane
