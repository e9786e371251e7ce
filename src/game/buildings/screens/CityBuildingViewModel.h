#pragma once

#include "game/buildings/model/SyncedBuilding.h"

namespace veldrane {

class BuildingBase;
class SourceContext;
struct RequirementResult;

/// What the pages and the context menu know of one building, as it was when they asked.
class CityBuildingViewModel final : public Object {
public:
    enum class InstantAction { UpgradeNow, Instant };
    struct InstantUpgradeInfo {
        InstantAction instant_action;
        CountMap instant_build_cost;
    };

    /// Empty for an empty slot. `upgrade` only matters for a building in action.
    static Ref<CityBuildingViewModel> Get(const Ref<SyncedBuilding>& building, bool doubleTouch = false,
                                          bool upgrade = false);
    /// Nothing when the building cannot be upgraded at once.
    static std::optional<InstantUpgradeInfo> GetInstantUpgradeInfo(const SourceContext& source,
                                                                   const CityBuildingViewModel& base);
    /// The same for any level of any kind, given the check of that level.
    static std::optional<InstantUpgradeInfo> GetInstantInfo(const SourceContext& source, const BuildingBase& kind,
                                                            int level, const RequirementResult& requirements);

    /// A new table of these fields: the "building data" that pages take as their parameters.
    Value toValue() const;

    /// A double tap leads straight to the upgrade page.
    bool goToUpgrade = false;
    bool inBuildingQueue = false;
    /// Pages offer the upgrade.
    bool upgrade = false;
    /// A tap opens the context menu instead of the page.
    bool hasContextGroup = false;
    int slot = 0;
    std::optional<std::string> action;
    Ref<SyncedBuilding> building;
    int level = 0;
    int max_level = 0;
    bool isMax = false;
    int next_level = 0;
    /// Of the next level, before bonuses; 0 when there is none.
    double build_time = 0;
    std::string uid;
    const Building* buildingType = nullptr;
};

} // namespace veldrane
