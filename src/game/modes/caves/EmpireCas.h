#pragma once

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

#include <functional>
#include <vector>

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

    /// While the spin animation runs; never without the casino or the player's casino record.
    static bool IsSpinning();
    /// Runs a second after the running spin stops, in the order queued. Ignored without the casino.
    static void RunAfterSpinningStop(std::function<void()> callback);
    /// The spin animation tells of its start and stop.
    static void SpinStarted();
    static void SpinStopped();

private:
    static bool hasRecord();

    bool _enabled = false;
    bool _spinning = false;
    std::vector<std::function<void()>> _afterSpin;
};

} // namespace veldrane
