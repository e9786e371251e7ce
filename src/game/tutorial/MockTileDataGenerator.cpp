/*
 * Makes up random tiles for the world map and the answers to a sync of them. `get_tile_data`
 * builds the fields of one kind of tile and adds its place; it remembers nothing, so asking twice
 * for a location can give two different tiles. `get_sync_tile_response` goes by the tile's overlay
 * and keeps its answer for each location.
 */
#include "game/tutorial/MockTileDataGenerator.h"

#include "base/Random.h"
#include "base/Runtime.h"
#include "game/world/WorldMapTileData.h"

#include <map>

namespace veldrane::MockTileDataGenerator {

namespace {

constexpr int kMaxUserId = 9999;

struct Answers final : Singleton<Answers> {
    std::map<WorldMapLocation::Id, Value> syncs;
};

int dice(int low, int high) {
    return Random::GetInstance().integer(low, high);
}

Value cityFields() {
    return {{"overlay", WorldMapTileObject::kObjectCity},
            {"user_id", dice(1, kMaxUserId)},
            {"empire_id", dice(1, kMaxUserId)},
            {"city_id", 1},
            {"empire_name", "Player " + std::to_string(dice(1, kMaxUserId))},
            {"city_level", dice(1, 25)},
            {"power", dice(100, 100000)}};
}

Value resourceFields(bool occupied) {
    Value fields{{"overlay", occupied ? WorldMapTileObject::kObjectArmy : WorldMapTileObject::kObjectNone},
                 {"r_level", dice(1, 5)},
                 {"r_type", dice(1, 5)},
                 {"r_amount", dice(1000, 50000)}};
    if (occupied)
        fields.set("user_id"_k, dice(1, kMaxUserId));
    return fields;
}

Value creatureFields() {
    return {{"overlay", WorldMapTileObject::kObjectCreature}, {"object_id", dice(1, 10)}, {"level", dice(1, 10)}};
}

} // namespace

Value get_tile_data(WorldMapLocation::Id locationId, std::optional<MOCK_TILE> kind) {
    // Without a kind, a number from 0 up to `CREATURE` is drawn, so a kind numbered after it would
    // come only on request.
    const MOCK_TILE chosen = kind.value_or(static_cast<MOCK_TILE>(dice(0, static_cast<int>(MOCK_TILE::CREATURE))));
    Value fields = Value::map();
    switch (chosen) {
    case MOCK_TILE::EMPTY: break;
    case MOCK_TILE::CITY: fields = cityFields(); break;
    case MOCK_TILE::RESOURCE: fields = resourceFields(false); break;
    case MOCK_TILE::OCCUPIED_RESOURCE: fields = resourceFields(true); break;
    case MOCK_TILE::CREATURE: fields = creatureFields(); break;
    }
    const auto [province, chunk, tile] = WorldMapLocation::PartsFromId(locationId);
    // The place is written after the switch, since each kind but `EMPTY` replaces the whole map.
    fields.set("locationId"_k, static_cast<double>(locationId));
    fields.set("province_id"_k, province);
    fields.set("chunk_id"_k, chunk);
    fields.set("tile_id"_k, tile);
    return fields;
}

Value get_sync_tile_response(const WorldMapTileData& tile) {
    // The lookup adds an empty value for a new location, and the reference lets the switch fill it
    // in place. The key is the location alone, so an answer stays even if the overlay changes.
    Value& answer = Answers::GetInstance().syncs[tile.locationId()];
    if (answer.isPresent())
        return answer;
    switch (tile.overlay()) {
    case WorldMapTileObject::kObjectCity:
        answer = {{"power", dice(100, 100000)}, {"might", dice(100, 100000)}, {"alliance_name", ""}};
        break;
    case WorldMapTileObject::kObjectCreature: answer = {{"hp_percent", dice(10, 100)}}; break;
    default: answer = Value::map(); break;
    }
    return answer;
}

} // namespace veldrane::MockTileDataGenerator
