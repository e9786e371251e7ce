/*
 * Decides from the last unlock and the server's clock whether the player may fish at a location.
 */
#include "game/modes/attractions/FishingLocationState.h"

#include "game/modes/attractions/FishingLocationDef.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

const FishingLocationDef* FishingLocationState::definition() const {
    return FishingLocationDef::Get(location_id());
}

bool FishingLocationState::isLocationAvailable() const {
    const FishingLocationDef* location = definition();
    if (location && !location->hasEntryCost() && location->type() == FishingLocationDef::TYPE_DEFAULT_FISHING_LOCATION)
        return true;
    if (unlock_timestamp() <= 0)
        return false;
    // An unlock at 1000 for 600 seconds is open at 1599 and closed at 1600.
    return duration() == 0 || serverTime() < unlock_timestamp() + duration();
}

// An unlock for good also gives 0 here, so 0 alone doesn't mean that access has ended.
double FishingLocationState::getRemainingTime() const {
    return std::max(unlock_timestamp() + duration() - serverTime(), 0.0);
}

} // namespace veldrane
