/*
 * Answers requirements that depend on a state of the player or a hero, by reading the current
 * objects and comparing them with the record's demands. The first two kinds return a
 * RequirementAnswer, and the bonus kind returns the benefits that a hero has earned.
 */
#include "game/rules/requirements/RequirementKinds.h"

#include "framework/engine/Localizator.h"
#include "game/city/defense/UserCityWall.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

// A player without a wall passes. The amounts stay 1 of 1 even while the wall burns, so only `met`
// tells the outcome.
RequirementAnswer CityWallNotOnFireRequirement::meetsRequirement(double) const {
    const Ref<UserCityWall> wall = UserCityWall::current();
    return {.met = !wall || !wall->isOnFire(), .value = 1, .requirement = 1};
}

std::string CityWallNotOnFireRequirement::getRequirementDesc() const {
    return localize(STATIC_UID);
}

// The level counts only once permanent VIP is unlocked; before that the answer is not met,
// whatever the level.
RequirementAnswer PermaVipRequirement::meetsRequirement(double requirement) const {
    const Ref<SyncedUserVip> vip = SyncedUserVip::current();
    if (!vip || !vip->isPermanentVipUnlocked())
        return {.requirement = requirement};
    const double level = vip->vip_level();
    return {.met = level >= requirement, .value = level, .requirement = requirement};
}

// All thresholds must be reached. A total equal to its threshold passes, and one below it returns
// an empty map at once.
CountMap BonusRequirement::getAppliedBenefits(const Hero& hero) const {
    double total = 0;
    for (const auto& [uid, threshold] : counts("bonus_apply_requirements"_k)) {
        total = hero.getBonus(uid);
        if (total < threshold)
            return {};
    }
    CountMap benefits;
    for (const std::string& uid : texts("bonuses_to_apply"_k))
        benefits[uid] = total;
    return benefits;
}

} // namespace veldrane
