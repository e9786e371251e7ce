#pragma once

#include "base/NotBuilt.h"

namespace veldrane {

class City;
class Unit;

/// How bonuses change what troops cost.
struct TroopCostTarget {
    /// The upkeep an hour of that many units, in the currency with that internal name.
    static double ApplyUpkeepBonuses(const City&, double cost, double count, const Unit&, std::string_view /*name*/) {
        NOT_BUILT("TroopCostTarget::ApplyUpkeepBonuses");
        return cost * count;
    }
};

} // namespace veldrane
