/*
 * Chooses the fuel teleport's row for a stronghold level, applies named bonuses to its cost and
 * cooldown, and tells from the synced city record whether the free use or the cooldown holds at
 * the current server time. Both roundings come after the bonuses, so fractions that a bonus leaves
 * never reach the caller.
 */
#include "game/world/provinces/teleport/FuelTeleport.h"

#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

const FuelTeleport* FuelTeleport::GetForLevel(int level) {
    const FuelTeleport* candidate = nullptr;
    int best = 0;
    for (const FuelTeleport* row : GetAll()) {
        // With rows at 1, 10 and 20, level 15 takes 1, then 10, and passes over 20. As best starts
        // at 0 and must be exceeded, the order of the rows does not matter.
        if (row->stronghold_level() <= level && row->stronghold_level() > best) {
            candidate = row;
            best = row->stronghold_level();
        }
    }
    return candidate;
}

const FuelTeleport* FuelTeleport::GetCurrent() {
    const Ref<City> city = City::current();
    // Without a city the level is 0, which no row can match, so callers must expect null.
    return GetForLevel(city ? city->highestLevelForBuilding(Building::kStrongholdUid) : 0);
}

BonusParams FuelTeleportCostTarget::GetParams(std::string_view itemUid) {
    BonusParams params = Value::map();
    UlvNamedBonusUtils::AddResourceParam(params, itemUid);
    return params;
}

double FuelTeleportCostTarget::ApplyBonuses(const City& city, std::string_view itemUid, double amount) {
    return std::floor(NamedBonus::ApplyDynamicBonuses(city, amount, TARGET, GetParams(itemUid)));
}

double FuelTeleportTimeTarget::ApplyBonuses(const City& city, double time, const FuelTeleport& definition,
                                            const ExtraBonuses& extraBonuses) {
    BonusParams params = Value::map();
    params.set("speedup_tier", UlvNamedBonusUtils::SpeedupTierOf(definition.speedup_tier()));
    return RoundUp(NamedBonus::ApplyDynamicBonuses(city, time, TARGET, params, extraBonuses));
}

void CityFuelTeleport::init() {
    SyncedRecord::init();
    if (!current())
        setCurrent(this);
}

bool CityFuelTeleport::hasDailyFree() const {
    const std::optional<double> end = free_end_time();
    // A missing end time counts as free; at the exact end time the free use is not back yet.
    return !end || *end < serverTime();
}

bool CityFuelTeleport::isInCooldown() const {
    const std::optional<double> end = cooldown_end_time();
    return end && serverTime() < *end;
}

} // namespace veldrane
