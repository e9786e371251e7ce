/*
 * Answers what the player may still attack by following a chain of records: an object's `ref_uid`
 * finds its combat record, that names a solo or rally limit, and the uid finds the player's own
 * limit. The three getters share this path through limitOf, and a gap anywhere along it gives 0.
 */
#include "game/world/model/WorldMapObjects.h"

#include "framework/data/SheetConstants.h"
#include "game/world/model/UserAttackDataLimit.h"

namespace veldrane {

namespace {

Ref<UserAttackDataLimit> limitOf(const WorldMapObjects& object, bool rally) {
    const std::string uid = object.attackDataLimitUid(rally);
    return uid.empty() ? Ref<UserAttackDataLimit>() : UserAttackDataLimit::Get(uid);
}

} // namespace

bool WorldMapCombatObjects::isHeroicMonsterLevel(int level) {
    const double heroic = SheetConstants::GetNumber("WORLD", "HEROIC_MONSTER_LEVEL", 0);
    // A threshold of 0 means that no level is heroic. With 30, level 30 counts and level 29 does
    // not.
    return heroic > 0 && level >= heroic;
}

std::string WorldMapObjects::attackDataLimitUid(bool rally) const {
    const WorldMapCombatObjects* combat = WorldMapCombatObjects::GetByUID(ref_uid());
    if (!combat)
        return {};
    return rally ? combat->rally_attack_data_limit_uid() : combat->solo_attack_data_limit_uid();
}

int WorldMapObjects::getMaxAttacksAllowed(bool rally) const {
    const Ref<UserAttackDataLimit> limit = limitOf(*this, rally);
    return limit ? limit->max_attacks() : 0;
}

int WorldMapObjects::getAttacksRemaining(bool rally) const {
    const Ref<UserAttackDataLimit> limit = limitOf(*this, rally);
    // A 0 can mean that no attacks are left or that no limit was found.
    return limit ? limit->attacks_remaining() : 0;
}

double WorldMapObjects::getAttackTimer(bool rally) const {
    const Ref<UserAttackDataLimit> limit = limitOf(*this, rally);
    return limit ? limit->secondsToRefill() : 0;
}

} // namespace veldrane
