#pragma once

#include "game/buildings/model/BuildingBase.h"

#include <set>

namespace veldrane {

class IDisplayable;

/// A kind of building that can stand in the city. `SyncedBuilding` is one that does.
class Building final : public StaticRecord<Building, BuildingBase> {
public:
    static constexpr std::string_view kStrongholdUid = "building_u_stronghold";
    static constexpr std::string_view kBarracksUid = "building_c_urban_barracks";
    static constexpr std::string_view kAcademyUid = "building_c_urban_academy";
    static constexpr std::string_view kHospitalUid = "building_c_urban_hospital";
    static constexpr std::string_view kHospitalwardUid = "building_c_urban_hospitalward";
    static constexpr std::string_view kWatchtowerUid = "building_c_urban_watchtower";
    static constexpr std::string_view kOfficerTrainUid = "building_u_officer_train";
    static constexpr std::string_view kFusionUid = "building_u_fusion";

    /// Values of `type`.
    static constexpr std::string_view kTypeResearch = "research";
    static constexpr std::string_view kTypeTrain = "train";

    /// Values of `city_object_type`, which is empty for an ordinary building.
    static constexpr std::string_view kObstacle = "obstacle";
    static constexpr std::string_view kDecoration = "decoration";
    static constexpr std::string_view kInvader = "invader";
    static constexpr std::string_view kGate = "gate";
    static constexpr std::string_view kWall = "wall";
    static constexpr std::string_view kRadarIntel = "radarintel";

    static constexpr std::string_view kInitialCategory = "bldg_menu_economy";
    /// Adds seconds to the free time.
    static constexpr std::string_view kFreeTimeBonus = "instant_construction_speedup";

    static std::vector<const Building*> GetAllForSlot(int slotId);
    static std::vector<const Building*> GetByCategory(std::string_view category_uid);
    static std::optional<std::string> GetLocalizedName(std::string_view uid);
    static std::optional<std::string> getNameFromId(int building_id);
    /// True for an unknown uid.
    static bool IsImmovable(std::string_view uid);
    static bool IsOcclusionActive();

    /// A key is a uid, or an id as text. An unknown kind has no levels.
    static int GetMaxLevel(std::string_view key);
    static std::vector<BuildingLevel> GetAllLevels(std::string_view key);
    static BuildingLevel GetLevel(std::string_view key, int level);
    static BuildingLevel getLevelData(std::string_view uid, int level);

    /// The kinds whose first level needs this one, by the level needed: as name keys, and as records.
    static std::map<int, std::vector<std::string>> GetUnlockedBuildings(std::string_view b_uid);
    static std::map<int, std::vector<const Building*>> GetUnlockedBuildingObjects(std::string_view b_uid);
    /// The lowest level that grants the bonus, of the first kind in the sheet that has one. Its `uid` is always set.
    static BuildingLevel GetLowestBuildingReqForBonus(std::string_view bonus);

    /// The resources of the costs in the order of display. Unknown uids are left out.
    static std::vector<const IDisplayable*> GetSortedCostCurrencies(const BuildingCosts& costs);
    static std::vector<std::string> GetSortedCostCurrencyUids(const BuildingCosts& costs);
    /// The seconds of construction that cost nothing to skip, before bonuses.
    static double GetFreeBuildTime();
    /// The price of skipping a level's time. Within the free time it is a token 1 of the premium currency.
    static CountMap GetTimeFavorCosts(const SourceContext& source, const BuildingBase& building_type, int next_level);
    /// The price of the time, and of the resources and items that are missing.
    static CountMap GetUpgradeBuildNowFavorCosts(const SourceContext& source, std::string_view uid, int next_level);
    /// Offers a second build queue. False when nothing opened.
    static bool UseBuildQueueItem();

    bool immovable() const { return flag("immovable"_k); }
    std::optional<std::string> limit_named_bonus() const { return nonEmptyText("limit_named_bonus"_k); }
    std::string city_object_type() const { return text("city_object_type"_k); }
    bool isObstacle() const { return city_object_type() == kObstacle; }
    bool isInvader() const { return city_object_type() == kInvader; }
    bool isGate() const { return city_object_type() == kGate; }
    bool isRadarIntelBuilding() const { return city_object_type() == kRadarIntel; }
    bool validateObjectType(const std::set<std::string_view>& valid_types, bool empty_is_ok) const;

    bool shouldShowObstacleClearIcon(int level) const;
    /// Whether this is an obstacle that the player can clear now. The two checks say why not.
    bool hasObstacleClearRequirements(int level) const;
    RequirementResult checkClearRequirements(int level) const;
    RequirementResult checkClearCosts(int level) const;

    int getMaxVisibleLevel(int current_level) const override;
    RequirementResult checkRequirements(const SourceContext& source, int level) const override;
    BuildingCosts getBuildingCosts(const SourceContext& source, int level) const override;
    /// Any costs of this kind, such as a sum over levels, after the bonuses that hold at that level.
    BuildingCosts applyBuildingCostBonuses(BuildingCosts costs, const SourceContext& source, int level) const;
    double getReducedBuildTime(const SourceContext& source, int level) const override;
    bool instantBuildAvailable(int next_level) const;
};

} // namespace veldrane
