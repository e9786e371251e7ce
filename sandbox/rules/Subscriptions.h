#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// A sale that the player bought may start a subscription (its offer's `subscription_reward_uid`) and an item
/// subscription (`item_subscription_id`).
void startSubscriptionsOfSale(Call& call, const Value& offer);

} // namespace veldrane::sandbox
