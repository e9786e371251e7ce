/*
 * Registers the synced record of an attack limit and turns its absolute refill time into a
 * countdown.
 */
#include "game/world/model/UserAttackDataLimit.h"

#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

void UserAttackDataLimit::Subclass() {
    _subclass("UserAttackDataLimit", "UserAttackDataLimit", SyncMode::SyncRequired);
}

double UserAttackDataLimit::secondsToRefill() const {
    const std::optional<double> due = refill_ts();
    // A refill time already past gives 0, not a negative wait.
    return due ? std::max(0.0, *due - serverTime()) : 0;
}

} // namespace veldrane
