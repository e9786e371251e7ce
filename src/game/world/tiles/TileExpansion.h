#pragma once

#include "game/buildings/model/BuildingBase.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class BonusSource;
class IDisplayable;
class Unit;
struct TileLocation;

/// A kind of building that a player places on a tile of the world map, outside the city. It answers the same questions
/// as a city building's kind, so that the build and upgrade pages show either.
///
/// Every level property reads as its default for level 0, a level past the last, an absent property or one stored as
/// false; levels may come as numbers or numeric text.
class TileExpansion : public BuildingBase {
public:
    static constexpr std::string_view kHomeProvince = "HomeProvince";

    /// The levels of the record of that uid or id in the class; 0 when there is none.
    static int GetMaxLevel(const StaticClass& sheet, std::string_view key);
    /// Nothing when the class has no such record or the record no such level.
    static std::optional<Fields> GetLevel(const StaticClass& sheet, std::string_view key, int level);
    /// Nothing when no expansion has that uid.
    static std::optional<double> GetRealBuildTime(const SourceContext& source, std::string_view uid, int level);
    static CountMap GetUpgradeBuildNowFavorCosts(const SourceContext& source, std::string_view uid, int next_level);

    std::string getUID() const { return uid(); }
    std::string getType() const { return type(); }
    std::string getDisplayName() const { return getName(); }
    std::string getMiniDescription() const { return text("mini_desc"_k); }
    /// The limit slots that one of these takes.
    int getSlotCosts() const;
    int tile_width() const { return integer("tile_width"_k, 1); }
    int tile_height() const { return integer("tile_height"_k, 1); }

    /// Empty for a level that does not exist.
    Fields getLevelData(int level) const { return levelData(level); }

    using BuildingBase::getImage;
    std::string getImage(int level) const;
    std::string getTileAsset(int level) const;
    std::string getBuildingDescription(int level) const;
    double getBuildRadius(int level) const;
    double getBuildTime(int level) const;
    std::vector<std::string> getAllowedBuildLocations(int level) const;
    std::string getResourceUID(int level) const;
    CountMap getItemCosts(int level) const;
    CountMap getDeconstructCosts(int level) const;
    std::vector<std::string> getOriginOfRadius(int level) const;
    Value getReinforcementCap(int level) const;
    CountMap getAllianceBenefits(int level) const;
    std::vector<std::string> getOrderedAllianceBenefits(int level) const;
    bool isDestroyable(int level) const;
    double getEffectRadius(int level) const;

    /// Raw, before bonuses: `item` from `item_costs` and `resource` from `costs`.
    BuildingCosts getCosts(int level) const override;
    BuildingCosts getBuildingCosts(const SourceContext& source, int level) const override;
    BuildingCosts applyBuildingCostBonuses(BuildingCosts costs, const SourceContext& source, int level) const;
    double getReducedBuildTime(const SourceContext& source, int level) const override;
    /// `deconstruct_time` as it stands: no bonus, and no relation to the build time.
    double getDestructTime(const SourceContext& source, int level) const override;
    RequirementResult checkRequirements(const SourceContext& source, int level) const override;

    /// The player's city tile once for every "EmpireCity" among the level's origins of radius.
    std::vector<TileLocation> getOriginTiles(int level) const;
    /// Whether one of the tile buffs that the level spreads over its radius covers tiles of that object kind.
    bool isTileTypeAffected(int level, int tile_type) const;
};

/// Generates a resource on its tile, which armies then gather.
class ResourceTileExpansion final : public StaticRecord<ResourceTileExpansion, TileExpansion> {
public:
    /// Amounts generated per regeneration tick, after bonuses, by resource uid. Empty without a current city.
    CountMap getGenOptions(int level) const;
    CountMap getGenCaps(int level) const;
    Value getGatherTypes(int level) const;
    /// Minutes per regeneration tick.
    std::optional<double> getRegenTick(int level) const;
    std::optional<double> getCollectThreshold(int level) const;
    double getLootWeight(int level) const;

    struct GenCap {
        std::string uid;
        double amount = 0;
    };
    /// The first generation option, after bonuses; it reads `gen_options`, not `gen_caps`.
    std::optional<GenCap> getSingleGenCap(int level) const;
    std::optional<std::string> getCurrentGatherUID(int level, const std::string& gatherUid = {}) const;

    // Asked alike of resource tile definitions.
    const StaticData* getResourceType(int level, const std::string& gatherUid = {}) const;
    std::optional<std::string> getResourceImageName(int level, const std::string& gatherUid = {}) const;
    std::optional<std::string> getResourceName(int level, const std::string& gatherUid = {}) const;
    const IDisplayable* getCurrency(int level, const std::string& gatherUid = {}) const;
    bool hasLootWeight(int level) const { return getLootWeight(level) > 0; }
    /// One expansion may hold items of several kinds.
    bool isLootTile(int) const { return false; }
};

class MonumentTileExpansion final : public StaticRecord<MonumentTileExpansion, TileExpansion> {};
/// Its radius is the common `effect_radius`, and `radius_buff` says what it protects.
class GarrisonTileExpansion final : public StaticRecord<GarrisonTileExpansion, TileExpansion> {};

/// The bonus targets of limits, build time and generation.
namespace TileExpansionTarget {

inline constexpr std::string_view MAX_ALLOWED_TARGET = "tile_expansion_max_allowed";
inline constexpr std::string_view MAX_UID_ALLOWED_TARGET = "tile_expansion_max_uid_allowed";
inline constexpr std::string_view MAX_TYPE_ALLOWED_TARGET = "tile_expansion_max_type_allowed";
inline constexpr std::string_view BUILD_TIME_TARGET = "tile_expansion_build_time";
inline constexpr std::string_view GEN_OPTION_UID_TARGET = "tile_expansion_gen_option_uid";
inline constexpr std::string_view LEVEL = "level";

BonusParams GetParams(const TileExpansion& expansion, std::optional<std::string_view> resource = {},
                      std::optional<int> level = {});
double ApplyBonuses(const BonusSource& source, const TileExpansion& expansion, std::string_view target);
double ApplyGenOptionBonuses(const BonusSource& source, double base, const TileExpansion& expansion,
                             std::string_view resource);
/// The parameters always say level 1, whatever level is built.
double ApplyBuildTimeBonuses(const BonusSource& source, double base, const TileExpansion& expansion);

} // namespace TileExpansionTarget

namespace TileExpansionItemCostTarget {
inline constexpr std::string_view BUILDING_ITEM_COST_TARGET = "tile_expansion_building_item_cost";
double ApplyBonuses(const SourceContext& source, double base, const TileExpansion& expansion, int level,
                    std::string_view item);
} // namespace TileExpansionItemCostTarget

namespace TileExpansionResourceCostTarget {
inline constexpr std::string_view BUILDING_RESOURCE_COST_TARGET = "tile_expansion_building_resource_cost";
double ApplyBonuses(const SourceContext& source, double base, const TileExpansion& expansion, int level,
                    std::string_view resource);
} // namespace TileExpansionResourceCostTarget

/// How much a destination tile slows the marches that go to it.
namespace TileMarchDebuffTarget {
inline constexpr std::string_view kTarget = "tile_march_debuff";
/// The troop march parameters of the march type and the unit, with the destination's tile type.
BonusParams GetParams(std::string_view armyType, const Unit* unit, const Fields& destination);
double ApplyBonuses(const BonusSource& source, double base, std::string_view armyType, const Fields& destination,
                    const ExtraBonuses& extras = {}, const Unit* unit = nullptr);
} // namespace TileMarchDebuffTarget

} // namespace veldrane
