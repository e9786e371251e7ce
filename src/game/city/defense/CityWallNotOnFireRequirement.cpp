/*
 * Answers whether the wall is free of fire; a player without a wall meets the requirement too.
 */
#include "game/city/defense/CityWallNotOnFireRequirement.h"

#include "framework/engine/Localizator.h"
#include "game/city/defense/UserCityWall.h"

namespace veldrane {

RequirementAnswer CityWallNotOnFireRequirement::meetsRequirement(double) const {
    const Ref<UserCityWall> wall = UserCityWall::current();
    // Value and requirement are fixed at 1, so only the met flag tells the outcome.
    return {.met = !wall || !wall->isOnFire(), .value = 1, .requirement = 1};
}

std::string CityWallNotOnFireRequirement::getRequirementDesc() const {
    return localize(STATIC_UID);
}

} // namespace veldrane
