#pragma once

#include "base/Runtime.h"
#include "framework/core/containers/Counts.h"
#include "framework/net/NetRequest.h"
#include "game/city/defense/PopupRetry.h"

namespace veldrane {

class ViewModel;

/// The requests and prices of the wall, and the notice that its fall has moved the city.
class CityWallController final : public Singleton<CityWallController> {
public:
    static void ExtinguishFire();
    static void Repair();
    static void UpdateCityWallSlots(const std::map<int, int>& heroIdsBySlotId, NetCallback onSuccess,
                                    NetErrorCallback onError);
    /// The seconds in which a fire takes one point of health; nothing when fires do no harm.
    static std::optional<double> GetDamagePeriod();
    static CountMap GetExtinguishCost();

    /// Shows the notice as soon as it would cover nothing but the city or the world map.
    void tryShowRelocatedPopup();

private:
    Ref<ViewModel> _relocatedPopup;
    PopupRetry _retry;
    Lifetime _lifetime;
};

} // namespace veldrane
