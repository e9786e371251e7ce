#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// How many attacks the player has left under one attack limit, keyed by the limit's uid. The server takes one for
/// each attack and gives them back one at a time.
class UserAttackDataLimit final : public SyncedRecord<UserAttackDataLimit> {
public:
    static void Subclass();

    std::string uid() const { return text("uid"_k, keyText(0)); }
    int max_attacks() const { return integer("max_attacks"_k); }
    int attacks_remaining() const { return integer("attacks_remaining"_k); }
    /// When the next attack comes back; absent while the limit is full.
    std::optional<double> refill_ts() const { return optionalNumber("refill_ts"_k); }
    /// Seconds until the next attack comes back; 0 while the limit is full.
    double secondsToRefill() const;
};

} // namespace veldrane
