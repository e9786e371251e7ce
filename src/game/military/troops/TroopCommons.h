#pragma once

#include "base/NotBuilt.h"
#include "framework/core/containers/Collections.h"
#include "game/city/City.h"
#include "game/city/Resources.h"
#include "game/military/troops/Unit.h"

#include <cmath>
#include <limits>

namespace veldrane::TroopCommons {

/// The free room of the unit's capacity group, not counting the injured.
inline double GetHealRoom(const Unit&) {
    NOT_BUILT("TroopCommons::GetHealRoom");
    return std::numeric_limits<double>::infinity();
}

/// How many can be healed now, beside other healing that costs so much of each resource, by name.
inline double GetHealCap(const Unit& unit, const CountMap& costsInProgress) {
    const Ref<City> city = City::current();
    double cap = std::min(GetHealRoom(unit), city->countForInjuredUnit(unit.id()));
    for (const std::string_view resource : Resources::cityOrder) {
        if (const double cost = unit.getHealCost(resource); cost != 0)
            cap = std::min(
                cap,
                std::floor((city->getResource(resource) - collections::valueOr(costsInProgress, resource)) / cost));
    }
    return std::max(0.0, cap);
}

} // namespace veldrane::TroopCommons
