#pragma once

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane {

/// The casino.
class EmpireCas {
public:
    /// The server's switch, which is off until it says otherwise.
    static bool& enabled() { return Runtime::get<EmpireCas>()._enabled; }
    static bool IsEnabled() {
        return enabled() && GameFeatureProvince::isActive("CasFeature") && !City::current()->inSpecialEvent();
    }
    static bool IsCasinoBuildingEnabled() {
        const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(BuildingSlot::CASINO);
        return IsEnabled() && GameFeatureProvince::isActive("CasBuildingFeature") && slot &&
               City::current()->getBuildingAtSlot(*slot);
    }

private:
    bool _enabled = false;
};

} // namespace veldrane
