/*
 * Passes the three city teleport notifications on to listeners registered under a key, and tells
 * which invite and join features are open to the player. Nothing reaches the listeners until init
 * has connected the helper to the notification center; they can be added before or after that.
 */
#include "game/world/provinces/Teleportation.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "game/city/Empire.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

// The observers capture this object, so it must outlive its connections. Run it once, since each
// run connects three more observers. A listener removed during a round is still called in that
// round, because the copy holds it.
void TeleportationHelper::init() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // The maps are copied before the calls, so a listener may add or remove listeners.
    _connections.push_back(
        center.addObserver(CITY_TELEPORT_REQUESTED_NOTIFICATION, [this] { callAll(Listeners(_requested)); }));
    _connections.push_back(
        center.addObserver(CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION, [this] { callAll(Listeners(_failed)); }));
    _connections.push_back(center.addObserver(CITY_POST_TELEPORT_NOTIFICATION, [this] { callAll(Listeners(_ended)); }));
}

void TeleportationHelper::add(Listeners& listeners, const std::string& key, Listener listener) {
    // An empty function is refused here, since calling it later in callAll would throw.
    if (!listener)
        return log::error("Only support adding function listeners, param type is %s", "nil");
    // A key holds one listener per event, so adding again under the same key replaces the earlier
    // one.
    listeners[key] = std::move(listener);
}

void TeleportationHelper::callAll(const Listeners& listeners) {
    for (const auto& [key, listener] : listeners)
        listener();
}

void TeleportationHelper::addTeleportRequestedListener(const std::string& key, Listener listener) {
    add(_requested, key, std::move(listener));
}

void TeleportationHelper::addTeleportRequestFailedListener(const std::string& key, Listener listener) {
    add(_failed, key, std::move(listener));
}

void TeleportationHelper::addTeleportEndListener(const std::string& key, Listener listener) {
    add(_ended, key, std::move(listener));
}

namespace ProvinceTeleportHelper {

bool isInviteFeatureAvailable() {
    return GameFeatureCohort::isActive("ProvinceInviteFeature");
}

bool isJoinFeatureAvailable() {
    const double gate = SheetConstants::GetNumber("USER", "PROVINCE_JOIN_LEVEL_GATE", 0);
    // The gate is an upper limit, and 0, also the default, means none: with 10, level 10 may still
    // join and level 11 may not.
    return GameFeatureCohort::isActive("ProvinceJoinFeature") && (gate == 0 || Empire::getLevel() <= gate);
}

bool isAnyFeatureAvailable() {
    return isInviteFeatureAvailable() || isJoinFeatureAvailable();
}

} // namespace ProvinceTeleportHelper

} // namespace veldrane
