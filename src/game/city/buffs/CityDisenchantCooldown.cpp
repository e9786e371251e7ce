/*
 * Works out the seconds left until the current cooldown ends, never below 0, which is also the
 * answer when there is no cooldown.
 */
#include "game/city/buffs/CityDisenchantCooldown.h"

#include "platform/app/ServerTime.h"

namespace veldrane {

double CityDisenchantCooldown::getCooldownDuration() {
    const Ref<CityDisenchantCooldown> cooldown = current();
    return cooldown ? std::max(0.0, cooldown->cooldown_end_ts() - serverTime()) : 0;
}

void CityDisenchantCooldown::_delete() {
    setCurrent(nullptr);
    SyncedData::_delete();
}

} // namespace veldrane
