#pragma once

#include "framework/data/Fields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class StaticClass;
class TileExpansion;
class WorldMapTile;

/// What the map, the building pages, the requirement checks and the marches share about tile expansions. Functions
/// that take a tile take its record, with its `tile_expansion` table.
namespace TileExpansionUtils {

namespace TILE_RESOURCE_STATE {
inline constexpr std::string_view NONE = "none";
inline constexpr std::string_view GATHER = "gather";
inline constexpr std::string_view REGEN = "regen";
} // namespace TILE_RESOURCE_STATE

namespace TILE_OWNERSHIP {
inline constexpr std::string_view OWNER = "OWNER";
inline constexpr std::string_view ALLY = "ALLY";
inline constexpr std::string_view ENEMY = "ENEMY";
} // namespace TILE_OWNERSHIP

/// The requirement kinds under which a build would pass the total, per-uid and per-type limits.
inline constexpr std::string_view EXCEED_TOTAL_LIMIT = "exceed_total_limit";
inline constexpr std::string_view EXCEED_UID_LIMIT = "exceed_uid_limit";
inline constexpr std::string_view EXCEED_TYPE_LIMIT = "exceed_type_limit";

void ShowBuildingList(const Value& tile);
/// Resource expansions first, then monuments, then garrisons.
std::vector<const TileExpansion*> GetBuildingList();
/// True when the queue is full, so the caller stops; the popup offers to speed the first one up.
bool ShowBuildQueuePopup();
std::string_view GetInfoRMLName(std::string_view uid);
bool IsExpansionClass(const StaticClass& sheet);

bool IsOwner(const Fields& tile);
bool IsAllianceMember(const Fields& tile);
std::string_view GetTileOwnership(const Fields& tile);
bool IsTileExpansion(const Fields& tile);
bool IsEnemyTileExpansion(const Fields& tile);

double GetResourceFromRegen(double amount, double capacity, double now, double start, std::optional<double> duration);
double GetResourceFromGather(double amount, double army_load, double now, double start, double duration);
std::string_view GetExpansionTileState(const Fields& tile);
struct GeneratedResource {
    std::string key;
    std::string uid;
};
std::optional<GeneratedResource> GetResourceTileExpansionGeneratingResourcesUidSingle(const Value& generated);
std::optional<std::string> GetGeneratingResourceUidFromTile(const Fields& tile);
double GetResourceTileExpansionCapacitySingle(std::string_view uid, int level, std::string_view generated);
double GetResourceCapacityFromTile(const Fields& tile);
/// Nothing without an expansion.
std::optional<double> GetResourceAmountFromTile(const Fields& tile);
std::optional<double> GetResourceTileExpansionGeneratedAmount(const Fields& tile);
/// Seconds from now; 0 or less once the threshold has been reached.
std::optional<double> CalcRegenTimeUntilThresholdFromTile(const Fields& tile);
bool IsResourceTileExpansionGatherable(const Fields& tile);

} // namespace TileExpansionUtils

/// The quick-search popup of the tile finder: the order of its tabs and filters.
namespace TileFinderQuickSearchPopupVariant {

struct TabData {
    std::string_view content_type;
    std::string_view name;
    std::string_view tip;
    std::optional<int> wmo_type;
};

std::optional<TabData> TAB_TYPE_DATA(std::string_view tab);
std::vector<std::string> getTabOrder();
std::string getDefaultTabType();
std::vector<std::string> getFilterOrder(std::string_view tab);

} // namespace TileFinderQuickSearchPopupVariant

} // namespace veldrane
