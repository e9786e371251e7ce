/*
 * Keeps the map data behind the icons and turns each tile into the record an icon is built from.
 * Data passes through three stores: a change to a macro chunk queues its chunks, onUpdate moves
 * queued chunks into the chunk store, and a change there sets or clears single tiles, which stream
 * out through getRenderInfoForTile. The mid and high models share this path and differ in mip
 * level and in which tiles get an icon. Data comes from answers to requestData or from callers of
 * setMacroChunks, and shutdown ends the flow.
 */
#include "game/world/icons/MapIconModels.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/net/NetController.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/ResourceTileData.h"

#include <algorithm>

namespace veldrane {

namespace {

using namespace WorldMapTileObject;

// The tile groups read from a chunk record. onChunkChange walks just these, so tiles filed under
// another name get no icon.
constexpr Key kCategories[] = {"cities", "pves", "resources", "wonder"};

constexpr std::pair<int, std::string_view> kTerrainToResource[] = {
    {WorldMapTile::kPlain, "Food"},  {WorldMapTile::kForest, "Wood"}, {WorldMapTile::kMountain, "Ore"},
    {WorldMapTile::kHills, "Stone"}, {WorldMapTile::kWater, "Dresk"}, {WorldMapTile::kSwamp, "Dresk"},
};

std::optional<std::string_view> resourceOfTerrain(int kind) {
    for (const auto& [terrain, resource] : kTerrainToResource) {
        if (terrain == kind)
            return resource;
    }
    return {};
}

// Some resources share a picture: Wood uses Energy's and Coin uses Dresk's. An unknown name gives
// no value, and the mid model then makes no icon.
std::optional<std::string_view> resourceIcon(std::string_view resource) {
    static constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
        {"Food", "wm_foodtile_icon.png"},  {"Energy", "wm_energytile_icon.png"}, {"Wood", "wm_energytile_icon.png"},
        {"Ore", "wm_metaltile_icon.png"},  {"Stone", "wm_stonetile_icon.png"},   {"Dresk", "wm_dresktile_icon.png"},
        {"Coin", "wm_dresktile_icon.png"},
    };
    for (const auto& [name, icon] : kIcons) {
        if (name == resource)
            return icon;
    }
    return {};
}

// The province keeps equal chunk numbers apart: chunk 345 of province 2 becomes "2.345".
std::string chunkKey(const Value& province, const std::string& chunk) {
    return province.text() + "." + chunk;
}

// Records name the tile in either of two ways; the city that HighZoomMapIconModel adds, for one,
// has tile_id and no id.
int tileIdOf(const Fields& tile) {
    return tile.has("id"_k) ? tile.integer("id"_k) : tile.integer("tile_id"_k);
}

int cityLevel(const Fields& tile) {
    return tile.has("city_level"_k) ? tile.integer("city_level"_k) : tile.integer("level"_k);
}

// The tile's own c_level wins, then the level of its combat object; with neither, the level is 1.
int pveLevel(const Fields& tile) {
    if (tile.has("c_level"_k))
        return tile.integer("c_level"_k);
    const WorldMapCombatObjects* combat = WorldMapObjects::GetCombatObject(tile.integer("object_id"_k));
    return combat ? combat->level() : 1;
}

// A removal needs no more than the key, which is all that tileInfoToObject reads in that case.
Value stub(const Value& tile) {
    return {{"key", tile["key"]}};
}

} // namespace

BaseMapIconModel::BaseMapIconModel(WorldController* controller)
    : tile_controller(controller), _updater(
                                       [this](const Value& chunk, const std::string& key) {
                                           // onMacroChunkChange queues false for a chunk that has
                                           // gone; it is stored as an empty Value, so
                                           // onChunkChange finds no new tiles and clears the old
                                           // ones.
                                           _chunks->set(key, chunk.truthy() ? chunk : Value());
                                           return true;
                                       },
                                       {}, 1) {
    _unloadCbs.push_back(
        _macroChunks->addListener([this](const Watcher::Change& change) { onMacroChunkChange(change); }));
    _unloadCbs.push_back(_chunks->addListener([this](const Watcher::Change& change) { onChunkChange(change); }));
    _tileSource = make<WatcherSource>(_tiles);
    _renderInfoStream = _tileSource->connect(
        make<Pipe>([this](const Value& tile, bool isRemove) { return getRenderInfoForTile(tile, isRemove); }));
}

BaseMapIconModel::~BaseMapIconModel() = default;

void BaseMapIconModel::shutdown() {
    _unloadCbs.clear();
    _tileSource->shutdown();
}

// Old chunks are queued before new ones, so for a chunk present in both the record comes last. The
// other way round, the false would come last and the chunk would be lost.
void BaseMapIconModel::onMacroChunkChange(const Watcher::Change& change) {
    if (change.old.isTable()) {
        for (const auto& [chunk, record] : change.old["chunks"].fields())
            _updater.add(chunkKey(change.old["province_id"], chunk), false);
    }
    if (change.value.isTable()) {
        for (const auto& [chunk, record] : change.value["chunks"].fields())
            _updater.add(chunkKey(change.value["province_id"], chunk), record);
    }
}

// Clears the old tiles before setting the new ones. A tile in both records is set again by the
// second loop; in reverse order it would end up erased.
void BaseMapIconModel::onChunkChange(const Watcher::Change& change) {
    for (const Key category : kCategories) {
        for (const auto& [id, tile] : change.old[category].fields()) {
            if (tile.isTable())
                _tiles->set(std::to_string(WorldMapLocation::IdFromLocation(tile)), {});
        }
    }
    for (const Key category : kCategories) {
        for (auto [id, tile] : change.value[category].fields()) {
            if (!tile.isTable())
                continue;
            const WorldMapLocation::Id key = WorldMapLocation::IdFromLocation(tile);
            // Set before the tile is stored, because storing it starts the stream and the render
            // info is built with this key.
            tile.set("key", static_cast<double>(key));
            _tiles->set(std::to_string(key), tile);
        }
    }
}

void BaseMapIconModel::sendAll() {
    _tileSource->sendAll();
}

// Queued chunk records are worked off here, so new macro chunks do not turn into tiles until the
// model is updated.
void BaseMapIconModel::onUpdate(double dt) {
    _updater.runOnce(dt);
}

// Asks for the rectangle of chunks around the location, clamped to the map. At (2, 10) with a
// radius of 4, left becomes 0 instead of -2, top 6, right 6 and bottom 14, if the map reaches that
// far. An answer that is no table leaves the held data as it is.
void BaseMapIconModel::requestData(int province_id, WorldMapLocation::Id location, int chunkRadius) {
    const WorldUtils::XY at = WorldUtils::getChunkCoords(WorldMapLocation::PartsFromId(location).chunk_id);
    const int left = std::max(at.x - chunkRadius, 0);
    const int top = std::max(at.y - chunkRadius, 0);
    // Chunk ids run three to a row, so a column past the last would name a chunk of a later row.
    const int right = std::min(at.x + chunkRadius, WorldUtils::CHUNK_ID_COLUMNS - 1);
    const int bottom = std::min(at.y + chunkRadius, kMaxChunkCoordinate);
    NetController::GetInstance().netRequest({
        .controller = "map",
        .action = "set_mip_chunk_interest",
        .params = {{"province_id", province_id},
                   {"mip_level", _mipLevel},
                   {"chunk_id_left_top", WorldUtils::getChunkID(left, top)},
                   {"chunk_id_bottom_right", WorldUtils::getChunkID(right, bottom)},
                   {"incremental", _incremental}},
        .callback = guard([this](const Value& answer) {
            if (!answer.isTable())
                return;
            setMacroChunks(answer["macro_chunks"]);
            if (answer["subscribed_macro_chunks"].isTable())
                unsetMacroChunksExcept(answer["subscribed_macro_chunks"]);
        }),
        ._noqueue = true,
    });
    // Set once the first request is sent, without waiting for the answer. IconLayerManager reads
    // it to see whether this level has asked yet.
    _incremental = 1;
}

// Takes a list of records or a map of them, hence the two loops. The store is keyed by the
// record's own macro_chunk_id, not by the key it arrived under, and entries that are no table are
// skipped.
void BaseMapIconModel::setMacroChunks(const Value& macroChunks) {
    if (!macroChunks.isTable())
        return;
    const auto store = [this](const Value& record) {
        if (record.isTable())
            _macroChunks->set(record["macro_chunk_id"].text(), record);
    };
    for (Value record : macroChunks.items())
        store(record);
    for (const auto& [key, record] : macroChunks.fields())
        store(record);
}

// With 0, 8 and 16 held and 8 to keep, 0 and 16 go; an empty list drops everything. The keys are
// collected first, because clearing entries while walking the same store could upset the loop.
void BaseMapIconModel::unsetMacroChunksExcept(const Value& keep) {
    std::vector<std::string> kept;
    for (Value record : keep.items())
        kept.push_back(record["macro_chunk_id"].text());
    std::vector<std::string> dropped;
    for (const auto& [key, record] : _macroChunks->fields()) {
        if (std::find(kept.begin(), kept.end(), key) == kept.end())
            dropped.push_back(key);
    }
    for (const std::string& key : dropped)
        _macroChunks->set(key, {});
}

bool BaseMapIconModel::hasMacroChunkId(const Value& id) const {
    return _macroChunks->has(id.text());
}

MidZoomMapIconModel::MidZoomMapIconModel(WorldController* controller) : BaseMapIconModel(controller) {
    setMipLevel(8);
}

// An empty result means that the tile gets no icon. Wonders are plain pictures with a scale of
// their own; the rest are containers that also show a level. The player's own city is marked
// always visible.
Value MidZoomMapIconModel::getRenderInfoForTile(const Value& value, bool isRemove) const {
    if (isRemove)
        return stub(value);
    const Fields tile(value);
    const int overlay = tile.integer("overlay"_k);
    const Ref<Empire> empire = Empire::current();
    std::optional<std::string> icon;
    std::optional<double> scale;
    Value level;
    bool alwaysVisible = false;
    bool container = true;
    if (overlay == kObjectCity) {
        icon = "wm_citadel_you_icon.png";
        scale = 0.5;
        level = cityLevel(tile);
        alwaysVisible = empire && tile.integer64("user_id"_k) == empire->user_id();
    } else if (overlay == kObjectCreature || overlay == kObjectPveCity) {
        icon = "wm_pve_icon.png";
        level = pveLevel(tile);
    } else if (overlay == kObjectWonder) {
        icon = "wm_wonder_main_icon.png";
        scale = 1;
        container = false;
    } else if (overlay == kObjectCustomResource) {
        // The picture is found through a chain: object id, object, resource data, data for the
        // level, resource type. A break at any link leaves the tile without an icon.
        if (!tile.has("object_id"_k))
            return {};
        const WorldMapObjects* object = WorldMapObjects::Get(tile.integer("object_id"_k));
        if (!object) {
            log::warning("Object doesn't exist for %s", tile.field("object_id"_k));
            return {};
        }
        const ResourceTileData* resource = ResourceTileData::GetByUID(object->ref_uid());
        const Fields levelData = resource ? resource->levelData(tile.integer("r_level"_k)) : Fields();
        if (!levelData.exists())
            return {};
        const std::string type = levelData.text("resource_type"_k);
        icon = resourceIcon(type);
        if (!icon) {
            log::info("Resource type %s is not supported", type);
            return {};
        }
        level = tile.field("r_level"_k);
    } else if (overlay <= kObjectNone && tile.has("r_level"_k)) {
        if (!tile_controller)
            return {};
        // The key that onChunkChange stored as a double is cast back to an id here. A bare tile
        // names no resource, so its terrain decides: forest gives Wood, for example.
        const int kind = tile_controller->getTileTerrain(static_cast<WorldMapLocation::Id>(tile.number("key"_k))).kind;
        const std::optional<std::string_view> resource = resourceOfTerrain(kind);
        if (!resource)
            return {};
        icon = resourceIcon(*resource);
        if (!icon)
            return {};
        level = tile.field("r_level"_k);
    }
    if (!icon)
        return {};
    Value info = {{"province_id", tile.integer("province_id"_k)},
                  {"chunk_id", tile.integer("chunk_id"_k)},
                  {"tile_id", tileIdOf(tile)},
                  {"key", tile.field("key"_k)},
                  {"object_type", overlay},
                  {"icon_node_name", "wm_resource_icon"},
                  {"level_node_name", "LevelText"},
                  {"icon", *icon},
                  {"level", level},
                  {"large_pve", 0},
                  {"always_visible", alwaysVisible}};
    // Makes tileInfoToObject load this prefab and put the icon on the node named by
    // icon_node_name, instead of using the icon itself as the mesh.
    if (container)
        info.set("container", kContainer);
    if (scale)
        info.set("scale", *scale);
    return info;
}

HighZoomMapIconModel::HighZoomMapIconModel(WorldController* controller) : BaseMapIconModel(controller) {
    setMipLevel(128);
}

// Makes sure that the player's own city is in the data, even where the batch lacks it, by adding
// it to the first record whichever macro chunk that is. An empty batch offers no record to add to
// and is ignored, so the city then waits for the next one.
void HighZoomMapIconModel::setMacroChunks(const Value& macroChunks) {
    if (!macroChunks.isTable() || macroChunks.empty())
        return;
    Value first = macroChunks.isList() ? macroChunks.at(0) : Value();
    if (!macroChunks.isList()) {
        for (const auto& [key, record] : macroChunks.fields()) {
            first = record;
            break;
        }
    }
    const Ref<City> city = City::current();
    const Ref<Empire> empire = Empire::current();
    const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
    if (first.isTable() && home && empire) {
        if (!first["chunks"].isTable())
            first.set("chunks", Value::map());
        const std::string chunkId = std::to_string(home->chunk_id);
        Value chunks = first["chunks"];
        Value chunk = chunks[chunkId];
        if (!chunk.isTable()) {
            chunk = Value::map();
            chunks.set(chunkId, chunk);
        }
        if (!chunk["cities"].isTable())
            chunk.set("cities", Value::map());
        Value cities = chunk["cities"];
        const std::string tileId = std::to_string(home->tile_id);
        // Added only where the tile is missing, so a record that came with the data, and may carry
        // a level, is not overwritten.
        if (!cities[tileId].isPresent())
            cities.set(tileId, {{"province_id", home->province_id},
                                {"chunk_id", home->chunk_id},
                                {"tile_id", home->tile_id},
                                {"overlay", kObjectCity},
                                {"user_id", static_cast<double>(empire->user_id())},
                                {"alliance_id", PlayerContext::allianceId()}});
    }
    BaseMapIconModel::setMacroChunks(macroChunks);
}

Value HighZoomMapIconModel::getRenderInfoForTile(const Value& value, bool isRemove) const {
    if (isRemove)
        return stub(value);
    const Fields tile(value);
    const int overlay = tile.integer("overlay"_k);
    const Ref<Empire> empire = Empire::current();
    std::string icon;
    double scale = 1;
    Value level;
    if (overlay == kObjectCity) {
        const int alliance = tile.integer("alliance_id"_k);
        if (empire && tile.integer64("user_id"_k) == empire->user_id())
            icon = "wm_pin_you.png";
        else if (alliance > 0 && alliance == PlayerContext::allianceId())
            icon = "wm_pin_guildmember_icon.png";
        else
            return {};
        scale = 6;
        level = cityLevel(tile);
    } else if (overlay == kObjectWonder) {
        icon = "wm_wonder_main_icon.png";
    } else if (overlay == kObjectCreature || overlay == kObjectPveCity) {
        icon = "wm_pve_icon.png";
        scale = 3;
        level = pveLevel(tile);
    } else {
        return {};
    }
    // With no container field, tileInfoToObject uses the icon as the mesh and applies the scale to
    // the whole object: a city with 6 grows in steps of 1.2 over five frames.
    return {{"chunk_id", tile.integer("chunk_id"_k)},
            {"tile_id", tileIdOf(tile)},
            {"province_id", tile.integer("province_id"_k)},
            {"key", tile.field("key"_k)},
            {"object_type", overlay},
            {"icon", icon},
            {"scale", scale},
            {"level", level}};
}

} // namespace veldrane
