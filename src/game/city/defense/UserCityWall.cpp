/*
 * Works out the wall's fire and present health from the server's last count and the server clock,
 * so the health can fall between two updates.
 */
#include "game/city/defense/UserCityWall.h"

#include "game/city/City.h"
#include "game/city/defense/CityWallController.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

bool UserCityWall::isOnFire() const {
    return fire_end_ts() > serverTime();
}

double UserCityWall::currentHealth() const {
    const double health = number("health"_k);
    const std::optional<double> period = CityWallController::GetDamagePeriod();
    const double since = number("health_ts"_k);
    // Burning counts only up to the fire's end. With health 100 counted at 1000, a fire until
    // 1060, a period of 5 and the time 1100, burnt is 60 and 88 health is left.
    const double burnt = std::min(serverTime(), fire_end_ts()) - since;
    if (!period || since <= 0 || burnt <= 0)
        return health;
    return std::max(0.0, health - burnt / *period);
}

bool UserCityWall::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    if (isOnFire())
        _predict(fire_end_ts(), true);
    return true;
}

double WallUtils::GetTrapSalvageCapacity() {
    return City::current()->getHeroBonus("trap_capacity");
}

} // namespace veldrane
