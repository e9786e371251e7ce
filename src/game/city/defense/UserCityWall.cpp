#include "game/city/defense/UserCityWall.h"

#include "game/city/City.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

bool UserCityWall::isOnFire() const {
    return fire_end_ts() > serverTime();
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
