#include "game/devtools/sandbox/SandboxDemoWorldController.h"

#include "base/Random.h"
#include "base/Runtime.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/tutorial/worlds/MockTileDataGenerator.h"
#include "game/world/model/WorldMapTerrain.h"
#include "platform/app/ServerTime.h"

#include <map>

namespace veldrane {

namespace {

constexpr int kMaxUserId = 9999;
constexpr double kShortestTruce = 10;
constexpr double kLongestTruce = 86400;
using TruceType = WorldController::TRUCE_TYPE;
constexpr TruceType kTruceTypes[] = {TruceType::REGULAR, TruceType::PROVINCE, TruceType::ADAPTIVE};

/// What the demo world made up, kept for the run, so that a place looks the same in every demo world opened.
struct MadeUpPlaces final : Singleton<MadeUpPlaces> {
    std::map<WorldMapLocation::Id, WorldMapTileData> tiles;
    std::map<WorldMapLocation::Id, WorldController::Truce> truces;
};

int dice(int low, int high) {
    return Random::GetInstance().integer(low, high);
}

WorldMapTileData mockTile(int province, int chunk, int tile, MockTileDataGenerator::MOCK_TILE kind,
                          const Value& extra = {}) {
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(province, chunk, tile);
    Value fields = MockTileDataGenerator::get_tile_data(id, kind);
    for (const auto& [key, value] : extra.fields())
        fields.set(key, value);
    return WorldMapTileData::Create(id, fields);
}

} // namespace

SandboxDemoWorldController::Player SandboxDemoWorldController::MakePlayer() {
    const Ref<City> city = City::current();
    const int province = city ? city->province_id() : 1;
    const auto [p, c, t] =
        WorldMapLocation::PartsFromId(WorldMapLocation::IdFromParts(province, dice(1, 10), dice(1, 200)));
    return {.user_id = dice(1, kMaxUserId), .empire_id = 1, .city_id = 1, .map = {p, c, t}, .alliance_id = 1};
}

std::vector<WorldMapTileData> SandboxDemoWorldController::MakeTiles(const Player& player) {
    using MockTileDataGenerator::MOCK_TILE;
    const Ref<Empire> empire = Empire::current();
    const auto [province, chunk, tile] = player.map;
    return {mockTile(province, chunk, tile, MOCK_TILE::CITY,
                     {{"user_id", static_cast<double>(player.user_id)},
                      {"empire_id", player.empire_id},
                      {"city_id", player.city_id},
                      {"empire_name", empire ? empire->getName() : std::string()},
                      {"city_level", Empire::getLevel()}}),
            mockTile(province, chunk, tile + 1, MOCK_TILE::CREATURE),
            mockTile(province, chunk, tile + 5, MOCK_TILE::CITY)};
}

SandboxDemoWorldController::SandboxDemoWorldController() : SandboxDemoWorldController(MakePlayer()) {}

SandboxDemoWorldController::SandboxDemoWorldController(const Player& player)
    : PrivateClientWorldController(MockTileDataGenerator::get_sync_tile_response, MakeTiles(player), player) {}

WorldMapTileData SandboxDemoWorldController::getTileData(WorldMapLocation::Id locationId) {
    if (const auto held = tile_data.find(locationId); held != tile_data.end())
        return held->second;
    auto& made = MadeUpPlaces::GetInstance().tiles;
    auto known = made.find(locationId);
    if (known == made.end())
        known = made.emplace(locationId,
                             WorldMapTileData::Create(locationId, MockTileDataGenerator::get_tile_data(locationId)))
                    .first;
    tile_data.insert_or_assign(locationId, known->second);
    return known->second;
}

TileTerrain SandboxDemoWorldController::getTileTerrain(WorldMapLocation::Id locationId) {
    return WorldMapTerrain::Get(getTileData(locationId));
}

WorldController::Truce SandboxDemoWorldController::hasRegularTruce(WorldMapLocation::Id locationId) {
    auto& truces = MadeUpPlaces::GetInstance().truces;
    if (const auto held = truces.find(locationId); held != truces.end())
        return held->second;
    Truce truce;
    if (dice(0, 1) == 1)
        truce = {.has = true,
                 .type = kTruceTypes[dice(0, static_cast<int>(std::size(kTruceTypes)) - 1)],
                 .end = serverTime() + dice(static_cast<int>(kShortestTruce), static_cast<int>(kLongestTruce))};
    return truces[locationId] = truce;
}

} // namespace veldrane
