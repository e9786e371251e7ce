#pragma once

#include "base/NotBuilt.h"
#include "game/buildings/model/SyncedBuilding.h"

namespace veldrane {

class SourceContext;

/// What the pages and the context menu know of one building.
class CityBuildingViewModel final : public Object {
public:
    enum class InstantAction { UpgradeNow, Instant };
    struct InstantUpgradeInfo {
        InstantAction instant_action;
        CountMap instant_build_cost;
    };

    /// Empty for an empty slot.
    static Ref<CityBuildingViewModel> Get(const Ref<SyncedBuilding>&, bool /*doubleTouch*/ = false,
                                          bool /*upgrade*/ = false) {
        NOT_BUILT("CityBuildingViewModel::Get");
        return {};
    }
    /// Nothing when the building cannot be upgraded at once.
    static std::optional<InstantUpgradeInfo> GetInstantUpgradeInfo(const SourceContext&, const CityBuildingViewModel&) {
        NOT_BUILT("CityBuildingViewModel::GetInstantUpgradeInfo");
        return std::nullopt;
    }

    std::string uid;
    Ref<SyncedBuilding> building;
};

} // namespace veldrane
