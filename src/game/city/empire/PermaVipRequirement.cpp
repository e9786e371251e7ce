/*
 * Holds a required level against the permanent VIP level. Without a record or the permanent
 * unlock, the answer carries the requirement but no level.
 */
#include "game/city/empire/PermaVipRequirement.h"

#include "game/city/empire/SyncedUserVip.h"

namespace veldrane {

RequirementAnswer PermaVipRequirement::meetsRequirement(double requirement) const {
    const Ref<SyncedUserVip> vip = SyncedUserVip::current();
    if (!vip || !vip->isPermanentVipUnlocked())
        return {.requirement = requirement};
    const double level = vip->vip_level();
    return {.met = level >= requirement, .value = level, .requirement = requirement};
}

} // namespace veldrane
