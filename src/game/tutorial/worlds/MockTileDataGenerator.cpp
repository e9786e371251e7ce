/*
 * Makes up map tiles and the details that a tile's popup asks for, so that a world can be shown
 * without server data. get_tile_data builds a new record at each call, partly from random numbers,
 * and remembers nothing. get_sync_tile_response answers for a finished tile, taking a city's
 * details from the tile where it has them, and stores each answer so that asking again gives the
 * same one.
 */
#include "game/tutorial/worlds/MockTileDataGenerator.h"

#include "base/Random.h"
#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/model/WorldMapObjects.h"
#include "platform/app/ServerTime.h"

#include <cmath>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace veldrane::MockTileDataGenerator {

static_assert(std::is_same_v<WorldMapLocation::Id, std::int64_t>, "the header names the location id's type");

namespace {

/// When the creature mock says it was last seen.
constexpr double kCreatureUpdated = 1569162652;

/// The answers given so far, by place and then by the record that asked.
struct Answers final : Singleton<Answers> {
    // One place can hold several answers, one for each state of its tile that was asked about.
    // They are searched in sequence, by equality of the records.
    std::map<WorldMapLocation::Id, std::vector<std::pair<Value, Value>>> byPlace;
};

// Both ends are included, so dice(1, 5) can give 5.
int dice(int low, int high) {
    return Random::GetInstance().integer(low, high);
}

// Cut down to a whole number: 1700.9 becomes 1700.
double now() {
    return std::floor(serverTime());
}

// The localized word, a dot and the user's number, so user 4821 gets a name that ends in ".4821".
std::string cityName(int userId) {
    return localize("tile_overlay_city") + "." + std::to_string(userId);
}

Value city(int province) {
    // Drawn once and used twice, so that the number in the empire's name matches the user_id.
    const int user = dice(1000, 999999);
    return {{"province_id", province},
            {"home_province_id", province},
            {"bonuses", Value::map()},
            {"city_id", 1},
            {"city_level", dice(1, 25)},
            {"empire_id", 1},
            {"empire_name", cityName(user)},
            {"home_province_ts", 0},
            {"last_updated", now()},
            {"object_id", 0},
            {"overlay", WorldMapTileObject::kObjectCity},
            {"user_id", user},
            {"vanity", 0},
            {"power", dice(101, 999999)},
            {"display_hero_id", 3},
            {"display_hero_level", 1}};
}

Value resource(int province) {
    return {{"home_province_id", 0}, {"province_id", province}, {"bonuses", Value::map()},
            {"last_updated", now()}, {"object_id", 0},          {"overlay", WorldMapTileObject::kObjectNone},
            {"r_level", dice(1, 5)}};
}

// A resource tile with its occupant's fields laid over it. The two sets share no key, so nothing
// of the resource is overwritten, and the gathering starts at the moment of the call.
Value occupiedResource(int province) {
    Value fields = resource(province);
    const int user = dice(1000, 999999);
    const Value occupant{{"user_id", user},
                         {"empire_id", 1},
                         {"city_id", 1},
                         {"r_gather_start_time", now()},
                         {"r_gather_duration", 9999},
                         {"army_load", 10500},
                         {"empire_name", cityName(user)}};
    for (const auto& [key, value] : occupant.fields())
        fields.set(key, value);
    return fields;
}

/// The first creature of the world-map objects, in the order of the sheet.
std::optional<int> creatureObjectId() {
    for (const WorldMapObjects* object : WorldMapObjects::GetAll()) {
        if (object->integer("object_type"_k) == WorldMapTileObject::kObjectCreature)
            return object->id();
    }
    // Without a creature on the sheet, creature() leaves object_id out of its record altogether.
    return std::nullopt;
}

Value creature(int province) {
    Value fields{{"home_province_id", 0},
                 {"province_id", province},
                 {"bonuses", Value::map()},
                 {"last_updated", kCreatureUpdated},
                 {"creature_id", 1},
                 {"overlay", WorldMapTileObject::kObjectCreature},
                 {"state", 1},
                 {"health", 100},
                 {"max_health", 100},
                 {"event_id", 0}};
    if (const std::optional<int> object = creatureObjectId())
        fields.set("object_id"_k, *object);
    return fields;
}

/// What a city's popup learns when it syncs: the tile's own values where it has them.
Value cityDetails(const WorldMapTileData& tile) {
    // The fallback is worked out before the call, so a random one is drawn even when the tile has
    // its own value.
    const auto own = [&](Key key, Value fallback) { return tile.has(key) ? tile.field(key) : std::move(fallback); };
    // The first of display_power, power and a random number that exists. A tile with only a power
    // of 500 reports 500 for both fields; one with a display_power of 800 and a power of 500 keeps
    // the two apart.
    const Value power = tile.has("display_power"_k) ? tile.field("display_power"_k) : own("power"_k, dice(101, 999999));
    return {{"adornment_index", own("adornment_index"_k, 0)},
            {"city_name", own("city_name"_k, tile.field("empire_name"_k))},
            {"display_power", power},
            {"empire_name", tile.field("empire_name"_k)},
            {"empire_portrait", own("empire_portrait"_k, 37)},
            {"omni_kills", own("omni_kills"_k, 0)},
            {"power", own("power"_k, power)},
            {"scout_cost", own("scout_cost"_k, 1150)},
            {"tkills", own("tkills"_k, 0)},
            {"vip_level", own("vip_level"_k, dice(1, 20))}};
}

Value syncAnswer(const WorldMapTileData& tile) {
    using namespace WorldMapTileObject;
    // The kinds with an amount share one random answer. A creature has nothing to add but still
    // gets a present, empty map, while an unlisted overlay gets an empty value.
    switch (tile.overlay()) {
    case kObjectCity: return cityDetails(tile);
    case kObjectNone:
    case kObjectResourceTileExpansion:
    case kObjectCustomResource:
    case kObjectArmy: return {{"r_amount", dice(0, 100000)}};
    case kObjectCreature: return Value::map();
    default: return {};
    }
}

} // namespace

Value get_tile_data(WorldMapLocation::Id locationId, std::optional<MOCK_TILE> kind) {
    // Without a kind, one is drawn from 0 up to CREATURE, so a kind numbered above CREATURE would
    // never come up by chance.
    const MOCK_TILE chosen = kind.value_or(static_cast<MOCK_TILE>(dice(0, static_cast<int>(MOCK_TILE::CREATURE))));
    const int province = WorldMapLocation::PartsFromId(locationId).province_id;
    switch (chosen) {
    case MOCK_TILE::EMPTY: return Value::map();
    case MOCK_TILE::CITY: return city(province);
    case MOCK_TILE::RESOURCE: return resource(province);
    case MOCK_TILE::OCCUPIED_RESOURCE: return occupiedResource(province);
    case MOCK_TILE::CREATURE: return creature(province);
    }
    // Reached only by a value that matches none of the cases, and treated like an empty tile.
    return Value::map();
}

Value get_sync_tile_response(const WorldMapTileData& tile) {
    // Remembered by the record itself, so that a tile's random values hold for the rest of the run.
    auto& asked = Answers::GetInstance().byPlace[tile.locationId()];
    // The whole record has to match, so a tile whose fields have changed since the last question
    // gets a new answer, while the older one stays stored for the earlier state.
    for (const auto& [record, answer] : asked) {
        if (record == tile.values())
            return answer;
    }
    Value answer = syncAnswer(tile);
    asked.emplace_back(tile.values(), answer);
    return answer;
}

} // namespace veldrane::MockTileDataGenerator
