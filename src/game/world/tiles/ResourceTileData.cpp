/*
 * Resolves what a resource tile is called, yields and drains from layered sources: the tile's
 * level record, the gather option chosen on it, and the terrain beneath it. Most type questions go
 * through `get_resource_gather_value`, which lets an option override the tile's own field. The
 * type "terrain" is a placeholder that sends the lookup on to the ground's own record.
 * `getDisplayName` also writes the resolved uid back into the shared tile record, so calling it
 * changes what later readers see.
 */
#include "game/world/tiles/ResourceTileData.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/items/currency/Currency.h"
#include "game/world/WorldMapTile.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/GatherType.h"
#include "game/world/tiles/ResourceGatherData.h"
#include "game/world/tiles/ResourceTileHelper.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane {

namespace {

std::string lower(std::string text) {
    // `std::tolower` is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// The record is the controller's, shared: the tile popups read what is written here.
void writeResourceUid(WorldMapTile& tile, std::string uid) {
    Value record = tile.data.values();
    // A tile whose values are not a table is left as it is.
    if (record.isTable())
        record.set("resource_uid", std::move(uid));
}

// Null covers both an index with no uid and a uid with no definition.
const ResourceTileData* terrainResourceTile(int terrain) {
    const std::optional<std::string_view> uid = ResourceHelper::resourceTileUIDByIndex(terrain);
    return uid ? ResourceTileData::GetByUID(*uid) : nullptr;
}

} // namespace

std::optional<Fields> ResourceTileData::GetLevelData(int id, int level) {
    const ResourceTileData* record = Get(id);
    return record ? record->getLevelData(level) : std::nullopt;
}

// Sources are tried from weakest to strongest: terrain, the uid named on the record, then the map
// object. Each one that resolves overwrites `resource_uid`, so the last write wins and the order
// of the blocks matters.
std::optional<std::string> ResourceTileData::getDisplayName(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    // Without a controller the terrain is taken as 0, which still goes through the index lookup.
    const int terrain = controller ? controller->getTileTerrain(tile.locationId).kind : 0;
    if (const std::optional<std::string_view> uid = ResourceHelper::resourceTileUIDByIndex(terrain))
        writeResourceUid(tile, std::string(*uid));
    std::optional<std::string> name;
    // A record of the kingdom's may name its resource tile outright.
    if (const std::string named = tile.data.text("resource_tile_data_uid"_k); !named.empty()) {
        if (const ResourceTileData* definition = GetByUID(named)) {
            writeResourceUid(tile, named);
            const std::optional<Fields> level = definition->getLevelData(tile.data.r_level());
            name = level ? level->nonEmptyText("display_name"_k) : std::nullopt;
        }
    }
    bool usedObject = false;
    std::string objectType;
    if (tile.data.integer("object_id"_k) > 0) {
        if (const WorldMapObjects* object = WorldMapObjects::Get(tile.data.integer("object_id"_k))) {
            // Set as soon as the object exists, even if its definition or level is unknown. In
            // that case the terrain's name is not tried, and a name found from the record above is
            // kept.
            usedObject = true;
            writeResourceUid(tile, object->ref_uid());
            const ResourceTileData* definition = GetByUID(object->ref_uid());
            if (const std::optional<Fields> level =
                    definition ? definition->getLevelData(tile.data.r_level()) : std::nullopt) {
                objectType = lower(level->text("resource_type"_k));
                // This replaces the earlier name even when the object's level has none. The result
                // is then empty unless the object's type is "terrain", which lets the block below
                // fill it in.
                name = level->nonEmptyText("display_name"_k);
            }
        }
    }
    if (!usedObject || objectType == "terrain") {
        const ResourceTileData* ground = terrainResourceTile(terrain);
        const std::optional<Fields> level = ground ? ground->getLevelData(tile.data.r_level()) : std::nullopt;
        // The ground only fills a gap; a name already found stays.
        if (!name && level)
            name = level->nonEmptyText("display_name"_k);
    }
    return name ? std::optional(localize(*name)) : std::nullopt;
}

std::vector<const ResourceTileData*> ResourceTileData::GetByResourceType(std::string_view resource_type) {
    std::vector<const ResourceTileData*> found;
    for (const ResourceTileData* record : GetAll()) {
        // A record is classed by its first level alone, and one without levels is skipped. The
        // comparison is case-sensitive.
        if (record->levelCount() > 0 && record->levelData(1).text("resource_type"_k) == resource_type)
            found.push_back(record);
    }
    return found;
}

std::optional<Fields> ResourceTileData::getLevelData(int level) const {
    const Fields entry = levelData(level);
    return entry.exists() ? std::optional(entry) : std::nullopt;
}

bool ResourceTileData::isWarOnlyTile(int level) const {
    return levelData(level).integer("march_type"_k) == MARCH_TYPE_WAR_ONLY;
}

std::string ResourceTileData::getResourceType(int level, const std::string& gatherUid) const {
    return ResourceTileHelper::GetResourceType(levelData(level), gatherUid);
}

std::optional<std::string> ResourceTileData::getResourceImageName(int level, const std::string& gatherUid) const {
    return ResourceHelper::imageNameForResource(lower(getResourceType(level, gatherUid)));
}

std::string ResourceTileData::getResourceName(int level, const std::string& gatherUid) const {
    // Currencies are looked up by lower-case name, while the sheet's type may be in mixed case.
    const IDisplayable* currency = Currency::GetByName(lower(getResourceType(level, gatherUid)));
    return currency ? currency->getName() : std::string();
}

double ResourceTileData::getLootWeight(int level) const {
    return levelData(level).number("loot_weight"_k);
}

bool ResourceTileData::isLootTile(int level) const {
    return lower(levelData(level).text("resource_type"_k)) == "loot";
}

const IDisplayable* ResourceTileData::getCurrency(int level, const std::string& gatherUid, int terrain) const {
    std::string type = getResourceType(level, gatherUid);
    // Only the sheet's exact spelling means the terrain's own resource.
    if (type == "terrain") {
        const ResourceTileData* ground = terrainResourceTile(terrain);
        // The ground is read at level 1, whatever level was asked for. The gather option is passed
        // on, so it can still override the ground's type.
        type = ground ? ground->getResourceType(1, gatherUid) : std::string();
    }
    return Currency::GetByName(lower(type));
}

std::optional<std::string> GatherType::GetResourceTileUid(int gather_type, bool check_legacy_first) {
    if (check_legacy_first) {
        // The number is first taken as a terrain index; only if that has no uid does the record
        // lookup follow. Without the legacy check, 7 goes straight to the record "gather_type_7".
        if (const std::optional<std::string_view> uid = ResourceHelper::resourceTileUIDByIndex(gather_type))
            return std::string(*uid);
    }
    const GatherType* record = GetByUID("gather_type_" + std::to_string(gather_type));
    return record ? std::optional(record->resource_tile_uid()) : std::nullopt;
}

namespace ResourceTileHelper {

// The tile's table maps each option's uid to the level of that option, which is separate from the
// tile's level. If the table holds 2 for the given uid, the field is read from level 2 of that
// option. A missing table, entry, record or level falls back to the tile's own field.
Value get_resource_gather_value(const Fields& tile_level_data, const std::string& gather_data_uid, Key field) {
    const Value options = tile_level_data.field("resource_gather_data"_k);
    if (tile_level_data.exists() && !gather_data_uid.empty() && options.isTable()) {
        const ResourceGatherData* option = ResourceGatherData::GetByUID(gather_data_uid);
        const Value optionLevel = options[Key(gather_data_uid)];
        if (option && optionLevel.isPresent()) {
            if (const std::optional<Fields> level = option->getLevelData(optionLevel.integer()))
                return level->field(field);
        }
    }
    return tile_level_data.field(field);
}

std::string GetResourceType(const Fields& tile_level_data, const std::string& gather_data_uid) {
    const Value type = get_resource_gather_value(tile_level_data, gather_data_uid, "resource_type"_k);
    // A missing or non-text type becomes an empty string.
    return type.isText() ? std::string(type.view()) : std::string();
}

std::optional<double> GetDrainTick(const Fields& tile_level_data, const std::string& gather_data_uid) {
    return get_resource_gather_value(tile_level_data, gather_data_uid, "drain_tick"_k).optionalNumber();
}

std::string GetResourceTypeByArmy(const Fields& tile_level_data, const Fields* army) {
    const int optionId = army ? army->integer("resource_gather_data_id"_k) : 0;
    // The army holds a numeric id while the tile's table is keyed by uid, so the record is fetched
    // to translate one into the other. No army, an id of 0 or an unknown id leaves the tile's own
    // type.
    const ResourceGatherData* option = optionId > 0 ? ResourceGatherData::Get(optionId) : nullptr;
    if (!option)
        return tile_level_data.text("resource_type"_k);
    return GetResourceType(tile_level_data, option->uid());
}

std::string GetResourceIcon(std::string_view resource_tile_uid, int resource_gather_data_id,
                            std::optional<int> terrain_index) {
    if (resource_tile_uid.empty())
        return {};
    const ResourceTileData* definition = ResourceTileData::GetByUID(resource_tile_uid);
    Fields level = definition ? definition->levelData(1) : Fields();
    // The swap to the ground's level must come before the option is applied, since the option is
    // looked up in the table of whichever level is current. Without a terrain index the type stays
    // "terrain".
    if (terrain_index && lower(level.text("resource_type"_k)) == "terrain") {
        const ResourceTileData* ground = terrainResourceTile(*terrain_index);
        level = ground ? ground->levelData(1) : Fields();
    }
    std::string type = level.text("resource_type"_k);
    if (const ResourceGatherData* option =
            resource_gather_data_id > 0 ? ResourceGatherData::Get(resource_gather_data_id) : nullptr)
        type = GetResourceType(level, option->uid());
    return ResourceHelper::imageNameForResource(lower(type)).value_or("");
}

double GetGatherMultiplier(const std::string& resource_gather_data_uid, std::optional<int> level) {
    if (resource_gather_data_uid.empty() || !level || !GameFeatureProvince::isActive("ResourceGatherMultiplierFeature"))
        return 1;
    const Fields entry = ResourceGatherData::GetLevelData(resource_gather_data_uid, *level);
    const double multiplier = entry.number("resource_amount_multiplier"_k);
    // A missing, zero or negative multiplier becomes 1, so the amount is never wiped out or
    // reversed: 1.5 stays 1.5, 0 gives 1.
    return entry.exists() && multiplier > 0 ? multiplier : 1;
}

std::string GetTileFinderIcon(std::string_view resource_tile_uid, int level) {
    const ResourceTileData* definition = ResourceTileData::GetByUID(resource_tile_uid);
    return definition ? definition->levelData(level).text("tile_finder_icon"_k) : std::string();
}

std::string GetTileFinderGroupName(std::string_view resource_tile_uid, int level) {
    const ResourceTileData* definition = ResourceTileData::GetByUID(resource_tile_uid);
    return definition ? definition->levelData(level).text("tile_finder_group_name"_k) : std::string();
}

DrainInfo GetTileDrainInfo(const Fields& tile_data, std::optional<double> armyGatherRate) {
    const Fields level = WorldMapTile::GetResourceData(tile_data);
    // The tick of 1 holds only when the tile has no level record. With one, it is replaced below,
    // and may end up empty if no drain tick is set.
    DrainInfo info{.rate = level.number("drain_rate"_k), .tick = 1};
    const bool expansion = tile_data.row("tile_expansion"_k).exists();
    if (level.exists()) {
        // A tile with an expansion takes its option from what the expansion generates, any other
        // tile from its own record.
        const std::string option = expansion
                                       ? TileExpansionUtils::GetGeneratingResourceUidFromTile(tile_data).value_or("")
                                       : tile_data.text("resource_gather_data_uid"_k);
        info.tick = GetDrainTick(level, option);
    }
    // The army's rate replaces the sheet's only while the feature is active, and never on an
    // expansion tile.
    if (GameFeatureProvince::isActive("TroopGatherRateFeature") && !expansion && armyGatherRate)
        info.rate = *armyGatherRate;
    return info;
}

} // namespace ResourceTileHelper

} // namespace veldrane
