/*
 * Reads a tile's record to tell whose expansion stands on it, how much resource it holds at this
 * moment and whether that is enough to collect. The record keeps only an amount, a start time and
 * a duration, so the present amount is worked out from server time on each call. The tile's state
 * picks the gathering or regenerating formula, while the expansion's uid and level lead to the
 * static definition that supplies capacity, rate and threshold. The rest chooses build and info
 * popups, and the tabs and filters of the tile finder. The functions keep no state between calls.
 */
#include "game/world/tiles/expansions/TileExpansionUtils.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldUtils.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/TileExpansion.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane::TileExpansionUtils {

namespace {

Fields expansionOf(const Fields& tile) {
    return tile.row("tile_expansion"_k);
}

const ResourceTileExpansion* resourceDefinition(const Fields& expansion) {
    return ResourceTileExpansion::GetByUID(expansion.text("tile_expansion_uid"_k));
}

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Sheet must derive from TileExpansion, since its definitions are stored as base pointers. The
// list does not own them.
template <class Sheet> void appendAll(std::vector<const TileExpansion*>& list) {
    for (const Sheet* definition : Sheet::GetAll())
        list.push_back(definition);
}

} // namespace

void ShowBuildingList(const Value& tile) {
    pushDocument("build_list.rml", {{"location", "Expansion"}, {"tile", tile}});
}

std::vector<const TileExpansion*> GetBuildingList() {
    std::vector<const TileExpansion*> list;
    appendAll<ResourceTileExpansion>(list);
    appendAll<MonumentTileExpansion>(list);
    appendAll<GarrisonTileExpansion>(list);
    return list;
}

// The popup needs both a queue size above 0 and a building in progress. When either is lacking the
// result is still true, so the caller stops although nothing was shown.
bool ShowBuildQueuePopup() {
    if (EmpireTileExpansion::IsQueueOpen())
        return false;
    const std::vector<Ref<EmpireTileExpansion>> busy = EmpireTileExpansion::GetBuildingInProgress();
    if (EmpireTileExpansion::GetBuildingQueueMax() > 0 && !busy.empty())
        Popup::LoadModal("build_speedup_popup.rml", {{"building", Value(busy.front())}});
    return true;
}

// Any uid outside the monument and garrison sheets, an unknown one included, gets the resource
// popup.
std::string_view GetInfoRMLName(std::string_view uid) {
    const std::string_view sheet = StaticData::GetClassnameByUid(uid);
    return sheet == "MonumentTileExpansion" || sheet == "GarrisonTileExpansion" ? "build_information_popup.rml"
                                                                                : "resource_building_info_popup.rml";
}

bool IsExpansionClass(const StaticClass& sheet) {
    return sheet.name() == "MonumentTileExpansion" || sheet.name() == "GarrisonTileExpansion" ||
           sheet.name() == "ResourceTileExpansion";
}

bool IsOwner(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    return expansion.exists() &&
           WorldUtils::SameOwner(expansion.integer64("user_id"_k), expansion.integer("empire_id"_k));
}

// Sharing either the alliance or the alliance group is enough. The owner can pass this test too,
// which is why GetTileOwnership asks IsOwner first.
bool IsAllianceMember(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    return expansion.exists() && (WorldUtils::SameAlliance(expansion.integer("alliance_id"_k)) ||
                                  WorldUtils::SameAllianceGroup(expansion.integer("alliance_group_id"_k)));
}

// ENEMY is the fallback, so a tile with no expansion also yields it. Check IsTileExpansion first,
// as IsEnemyTileExpansion does.
std::string_view GetTileOwnership(const Fields& tile) {
    if (IsOwner(tile))
        return TILE_OWNERSHIP::OWNER;
    return IsAllianceMember(tile) ? TILE_OWNERSHIP::ALLY : TILE_OWNERSHIP::ENEMY;
}

// An expansion table whose user id is 0 or less does not count as an expansion here, although
// IsOwner and the amount functions only ask that the table exists.
bool IsTileExpansion(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    return expansion.exists() && expansion.integer64("user_id"_k) > 0;
}

bool IsEnemyTileExpansion(const Fields& tile) {
    return IsTileExpansion(tile) && GetTileOwnership(tile) == TILE_OWNERSHIP::ENEMY;
}

// Grows linearly from amount towards capacity: 20 of 100, halfway through the duration, gives 20 +
// 80 * 0.5 = 60. Without a duration the amount comes back as it is, not even capped.
double GetResourceFromRegen(double amount, double capacity, double now, double start, std::optional<double> duration) {
    if (!duration)
        return amount;
    // Only whole units regenerate, so a fractional amount ends just short of capacity: 20.5 of 100
    // gains 79 and stops at 99.5.
    const double toRegenerate = std::floor(capacity - amount);
    // A regeneration of no length is whole from its start on, and nothing before it.
    const double progress = *duration > 0 ? clamp01((now - start) / *duration) : (now >= start ? 1 : 0);
    // The cap matters when amount starts above capacity: 120 of 100 is reported as 100 from the
    // start. A capacity of 0 likewise turns any positive amount into 0.
    return std::min(amount + toRegenerate * progress, capacity);
}

// Gives what is left on the tile, not what the army carries. With 1000 on the tile, a load of 300
// and half the duration gone, 150 are gathered and 850 remain. An army takes no more than the tile
// holds, and after the end the result stays put.
double GetResourceFromGather(double amount, double army_load, double now, double start, double duration) {
    if (start <= 0 || duration <= 0)
        return 0;
    const double load = std::floor(std::min(amount, army_load));
    const double gathered = std::floor(load * clamp01((now - start) / duration));
    return std::floor(std::max(amount - gathered, 0.0));
}

// Gathering is tested first, so it wins when the record carries both sets of times. A state needs
// both its start and its duration above 0, which keeps zero durations away from the formulas in
// GetResourceAmountFromTile.
std::string_view GetExpansionTileState(const Fields& tile) {
    if (tile.number("r_gather_start_time"_k) > 0 && tile.number("r_gather_duration"_k) > 0)
        return TILE_RESOURCE_STATE::GATHER;
    if (tile.number("r_regen_start_time"_k) > 0 && tile.number("r_regen_duration"_k) > 0)
        return TILE_RESOURCE_STATE::REGEN;
    return TILE_RESOURCE_STATE::NONE;
}

// Accepts a keyed table or a plain list. A keyed table is settled by its first entry, even one
// that is not text, which then gives an empty uid. In a list the first text entry is taken, under
// the key "1" whatever its position.
std::optional<GeneratedResource> GetResourceTileExpansionGeneratingResourcesUidSingle(const Value& generated) {
    for (const Field& entry : generated.fields())
        return GeneratedResource{entry.key, entry.value.isText() ? std::string(entry.value.view()) : std::string()};
    for (const Value& entry : generated.items()) {
        if (entry.isText())
            return GeneratedResource{"1", std::string(entry.view())};
    }
    return std::nullopt;
}

std::optional<std::string> GetGeneratingResourceUidFromTile(const Fields& tile) {
    const std::optional<GeneratedResource> first =
        GetResourceTileExpansionGeneratingResourcesUidSingle(tile.field("r_generating_resources"_k));
    if (!first || first->uid.empty())
        return std::nullopt;
    return first->uid;
}

// Returns 0 for every gap: no uid, level or resource, an unknown definition, or a resource without
// a cap at this level. Callers cannot tell these from a real cap of 0.
double GetResourceTileExpansionCapacitySingle(std::string_view uid, int level, std::string_view generated) {
    if (uid.empty() || level <= 0 || generated.empty())
        return 0;
    const ResourceTileExpansion* definition = ResourceTileExpansion::GetByUID(uid);
    if (!definition)
        return 0;
    const CountMap caps = definition->getGenCaps(level);
    const auto found = caps.find(generated);
    return found == caps.end() ? 0 : found->second;
}

double GetResourceCapacityFromTile(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    if (!expansion.exists())
        return 0;
    // The temporary string behind value_or lives until the call returns, so the view passed on
    // stays valid.
    return GetResourceTileExpansionCapacitySingle(expansion.text("tile_expansion_uid"_k), expansion.integer("level"_k),
                                                  GetGeneratingResourceUidFromTile(tile).value_or(""));
}

std::optional<double> GetResourceAmountFromTile(const Fields& tile) {
    if (!expansionOf(tile).exists())
        return std::nullopt;
    const double now = serverTime();
    const std::string_view state = GetExpansionTileState(tile);
    const double amount = tile.number("r_amount"_k);
    if (state == TILE_RESOURCE_STATE::GATHER)
        return GetResourceFromGather(amount, tile.number("army_load"_k), now, tile.number("r_gather_start_time"_k),
                                     tile.number("r_gather_duration"_k));
    if (state == TILE_RESOURCE_STATE::REGEN)
        return GetResourceFromRegen(amount, GetResourceCapacityFromTile(tile), now, tile.number("r_regen_start_time"_k),
                                    tile.number("r_regen_duration"_k));
    return amount;
}

// Unlike GetResourceAmountFromTile, this ignores gathering and applies the regeneration formula
// whatever the state. An absent duration is passed on as empty, not 0, because a duration of 0
// would mean a full tile once the start is reached.
std::optional<double> GetResourceTileExpansionGeneratedAmount(const Fields& tile) {
    if (!expansionOf(tile).exists())
        return std::nullopt;
    return GetResourceFromRegen(tile.number("r_amount"_k), GetResourceCapacityFromTile(tile), serverTime(),
                                tile.number("r_regen_start_time"_k), tile.optionalNumber("r_regen_duration"_k));
}

std::optional<double> CalcRegenTimeUntilThresholdFromTile(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    const ResourceTileExpansion* definition = resourceDefinition(expansion);
    if (!definition)
        return std::nullopt;
    const int level = expansion.integer("level"_k);
    const std::optional<double> threshold = definition->getCollectThreshold(level);
    const std::optional<std::string> generated = GetGeneratingResourceUidFromTile(tile);
    const std::optional<double> tick = definition->getRegenTick(level);
    if (!threshold || !generated || !tick)
        return std::nullopt;
    const CountMap options = definition->getGenOptions(level);
    const auto rate = options.find(*generated);
    // A rate of 0 never reaches the threshold.
    if (rate == options.end() || rate->second <= 0)
        return std::nullopt;
    const double ticks = (*threshold - tile.number("r_amount"_k)) / rate->second;
    // The tick is in minutes, hence the 60. With a threshold of 100, an amount of 40, a rate of 6
    // and a tick of 5, 10 ticks take 3000 seconds. Ticks may be fractional; only the seconds are
    // rounded up.
    const double duration = std::ceil(60 * *tick * ticks);
    return tile.number("r_regen_start_time"_k) + duration - serverTime();
}

bool IsResourceTileExpansionGatherable(const Fields& tile) {
    const Fields expansion = expansionOf(tile);
    const std::string action = expansion.text("action"_k);
    // An expansion under repair or upgrade can still be collected from; any other action named in
    // the record blocks it.
    if (!action.empty() && action != "none" && action != "repair" && action != "upgrade")
        return false;
    // The amount must be above 0 even if the threshold is 0, and a level without a threshold is
    // never gatherable.
    const std::optional<double> amount = GetResourceTileExpansionGeneratedAmount(tile);
    if (!amount || *amount <= 0)
        return false;
    const ResourceTileExpansion* definition = resourceDefinition(expansion);
    const std::optional<double> threshold =
        definition ? definition->getCollectThreshold(expansion.integer("level"_k)) : std::nullopt;
    return threshold && *amount >= *threshold;
}

} // namespace veldrane::TileExpansionUtils

namespace veldrane::TileFinderQuickSearchPopupVariant {

namespace {

constexpr std::string_view kRuins = "ruins";
// The first entry doubles as the default tab when ruins are not active.
constexpr std::string_view kDefaultTabs[] = {"creature", "pve_city", "rss_tile", "large_pve"};

bool ruinsFirst() {
    return GameFeatureProvince::isActive("RuinWorldMapTileFinderFeature");
}

} // namespace

// Knows more tabs than getTabOrder lists: "wonder" and "search" are answered here too. An empty
// wmo_type differs from kObjectNone, which "rss_tile" sets as an actual value.
std::optional<TabData> TAB_TYPE_DATA(std::string_view tab) {
    using namespace WorldMapTileObject;
    if (tab == "creature")
        return TabData{"tile_finder_content", "pve_creatures_name", "tile_finder_creature_tip", kObjectCreature};
    if (tab == "rss_tile")
        return TabData{"tile_finder_content", "rss_tiles_name", "tile_finder_rss_tip", kObjectNone};
    if (tab == "pve_city")
        return TabData{"tile_finder_content", "pve_cities_name", "tile_finder_city_tip", kObjectPveCity};
    if (tab == "large_pve")
        return TabData{"tile_finder_content", "pve_large_name", "tile_finder_large_tip", std::nullopt};
    if (tab == kRuins)
        return TabData{"tile_finder_content", "ruins_name", "tile_finder_large_tip", kObjectRuinControlPoint};
    if (tab == "wonder")
        return TabData{"wonder_content", "wonder_name", "wonder_content", std::nullopt};
    if (tab == "search")
        return TabData{"search_content", "search_name", "worldmap_search_direction", std::nullopt};
    return std::nullopt;
}

std::vector<std::string> getTabOrder() {
    std::vector<std::string> order;
    if (ruinsFirst())
        order.emplace_back(kRuins);
    for (const std::string_view tab : kDefaultTabs)
        order.emplace_back(tab);
    return order;
}

// Must name the first tab of getTabOrder; both rely on ruinsFirst and kDefaultTabs, so change them
// together.
std::string getDefaultTabType() {
    return std::string(ruinsFirst() ? kRuins : kDefaultTabs[0]);
}

std::vector<std::string> getFilterOrder(std::string_view tab) {
    if (tab == kRuins)
        return {"type", "name", "level"};
    return {"level", "name"};
}

} // namespace veldrane::TileFinderQuickSearchPopupVariant
