#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

/// The state of an ability that the player has used, keyed by city id and ability id.
class UserAbility final : public SyncedRecord<UserAbility> {
public:
    bool isActive() const { return serverTime() < number("active_end_ts"_k); }
    bool isCooldown() const { return !isActive() && serverTime() < number("cooldown_end_ts"_k); }
};

} // namespace veldrane
