/*
 * Builds the tiles of the alliance and war lesson and sends marches over them. AddTiles goes to
 * the base constructor and supplies the near cities, which the getters later find again by the
 * same tile ids. startAmbientMarches adds the far cities and starts two loops, in which
 * ambientStep sends a march and sets a timer for its own next run. Reinforcements and attacks are
 * requested directly, with a hero made from the world's data or from a given name.
 */
#include "game/tutorial/worlds/FTUETutorialWorldController.h"

#include "base/Random.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/tutorial/worlds/MockTileDataGenerator.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// Tile ids within the player's chunk. Their order fixes each city's hero and name number, and the
// first one is what getOneAllyLocationId returns.
constexpr std::array kAllyTiles = {101, 98, 148};
constexpr std::array kEnemyTiles = {103, 71, 52, 150};
/// The cities further out, in pairs that march on each other.
const std::vector<std::pair<int, int>> kAllyPairs = {{32, 245}, {128, 200}};
// Neither list of pairs may be empty, because ambientStep draws an index up to the size less one.
const std::vector<std::pair<int, int>> kEnemyPairs = {{4, 141}, {213, 27}, {232, 9}};
/// The pause between an ambient march's arrival and the next one.
constexpr double kAmbientPause = 1;

// An unknown hero name gives 0 instead of failing.
int heroDefinitionId(std::string_view heroName) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::GetByName(heroName);
    return definition ? definition->id() : 0;
}

WorldMapTileData mockCity(WorldMapLocation::Id at) {
    return WorldMapTileData::Create(at,
                                    MockTileDataGenerator::get_tile_data(at, MockTileDataGenerator::MOCK_TILE::CITY));
}

// Keeps the province and chunk of the given place and swaps only the tile, so the cities land
// around the player wherever the player stands.
WorldMapLocation::Id sameChunk(WorldMapLocation::Id place, int tileId) {
    const LocationParts parts = WorldMapLocation::PartsFromId(place);
    return WorldMapLocation::IdFromParts(parts.province_id, parts.chunk_id, tileId);
}

} // namespace

// AddTiles is static, so it can be handed to the base before this object's own part has been
// constructed.
FTUETutorialWorldController::FTUETutorialWorldController(std::optional<std::string> heroName)
    : TutorialWorldController(std::move(heroName), AddTiles) {}

void FTUETutorialWorldController::AddTiles(std::vector<WorldMapTileData>& tiles, WorldMapLocation::Id playerLocation) {
    const auto addCities = [&](std::span<const int> ids, std::span<const std::string_view> heroes,
                               std::string_view namePrefix, bool allied) {
        // The heroes are indexed by the tile's position without a check, so each hero list needs
        // at least as many entries as its tile list. The second ally, tile 98, takes
        // hero_sela_name and the text key tutorial_world_ally_2.
        for (std::size_t n = 0; n < ids.size(); ++n) {
            const WorldMapTileData city = mockCity(sameChunk(playerLocation, ids[n]));
            city.set("empire_name", localize(std::string(namePrefix) + std::to_string(n + 1)));
            city.set("city_level", Empire::getLevel());
            city.set("alliance_id", allied ? Value(1) : Value());
            city.set("display_hero_id", heroDefinitionId(heroes[n]));
            tiles.push_back(city);
        }
    };
    addCities(kAllyTiles, kAllyHeroes, kAllyNamePrefix, true);
    addCities(kEnemyTiles, kEnemyHeroes, kEnemyNamePrefix, false);
}

std::vector<WorldMapTileData> FTUETutorialWorldController::tilesAt(std::span<const int> ids) const {
    std::vector<WorldMapTileData> tiles;
    for (const int id : ids)
        tiles.push_back(storedTile(lessonLocationId(id)));
    return tiles;
}

WorldMapLocation::Id FTUETutorialWorldController::getOneAllyLocationId() const {
    return lessonLocationId(kAllyTiles.front());
}

WorldMapLocation::Id FTUETutorialWorldController::getOneEnemyLocationId() const {
    return lessonLocationId(kEnemyTiles.front());
}

std::vector<WorldMapTileData> FTUETutorialWorldController::getAllAllyTiles() const {
    return tilesAt(kAllyTiles);
}

std::vector<WorldMapTileData> FTUETutorialWorldController::getAllEnemyTiles() const {
    return tilesAt(kEnemyTiles);
}

// Keyed by location id, and emplace keeps the entry that is already there, so the player's tile
// would win over a city at the same place.
std::map<WorldMapLocation::Id, WorldMapTileData> FTUETutorialWorldController::getTutorialTiles() const {
    std::map<WorldMapLocation::Id, WorldMapTileData> tiles{{playerLocationId(), getPlayerTile()}};
    for (const WorldMapTileData& tile : getAllEnemyTiles())
        tiles.emplace(tile.locationId(), tile);
    for (const WorldMapTileData& tile : getAllAllyTiles())
        tiles.emplace(tile.locationId(), tile);
    return tiles;
}

void FTUETutorialWorldController::startAmbientMarches() {
    // The lords further out have names of their own, as those around the player do, where a mock city's name would
    // read as its number.
    int number = 0;
    const auto layOut = [this, &number](const Pairs& pairs, bool allied) {
        for (const auto& [first, second] : pairs) {
            for (const int id : {first, second}) {
                // Counted before the check for an existing tile, so a skipped city still uses up
                // its number and the others keep their names. Tile 32 is 1, tile 200 is 4, and the
                // first enemy tile, 4, is 5.
                ++number;
                const WorldMapLocation::Id at = lessonLocationId(id);
                if (tile_data.contains(at))
                    continue;
                const WorldMapTileData city = mockCity(at);
                city.set("empire_name", localize(std::string(kFarNamePrefix) + std::to_string(number)));
                city.set("alliance_id", allied ? Value(current_player.alliance_id) : Value());
                setTileData(city, true);
            }
        }
    };
    layOut(kAllyPairs, true);
    layOut(kEnemyPairs, false);
    // The loops start after both layouts, since a step reads the tiles of its pair straight away.
    ambientStep(kAllyPairs);
    ambientStep(kEnemyPairs);
}

// Picks a random pair and then a random direction. For the pair 213 and 27 the march goes from 27
// to 213, or the other way round when the second draw is 1.
void FTUETutorialWorldController::ambientStep(const Pairs& pairs) {
    const auto& [first, second] =
        pairs[static_cast<std::size_t>(Random::GetInstance().integer(0, static_cast<int>(pairs.size()) - 1))];
    WorldMapTileData to = getTileData(lessonLocationId(first));
    WorldMapTileData from = getTileData(lessonLocationId(second));
    if (Random::GetInstance().integer(0, 1) == 1)
        std::swap(to, from);
    const std::string key = simulateMarchOnCityFromTile(to, from);
    const Fields march(army_data[key]);
    // The side is read back from the march and captured as a flag, so the timer chooses one of the
    // two lists itself and holds no reference to the parameter.
    const bool allied = march.integer("alliance_id"_k) == current_player.alliance_id;
    // The delay is the time left to arrival plus the pause: with a dest_time of 1000 and a server
    // time of 940, the next march starts after 61.
    _scheduleTimer(march.number("dest_time"_k) - serverTime() + kAmbientPause,
                   [this, allied] { ambientStep(allied ? kAllyPairs : kEnemyPairs); });
}

// The context is ignored; the hero is built from hero_data at each request.
void FTUETutorialWorldController::requestReinforcement(const WorldMapTileData& tile, const Value&) {
    requestReinforceMarch({.sceneOwner = Weak<Object>(this),
                           .scene = _getSceneMock(),
                           .tile = tile,
                           .heroes = {Hero::CreateOtherPlayersHero(hero_data)}});
}

void FTUETutorialWorldController::sendAttack(const WorldMapTileData& tile, std::optional<std::string> name) {
    // Only a missing name falls back to the world's hero; a given one gets hero data mocked up for
    // this attack alone.
    const Value record = name ? CreateMockedHeroData(*name) : hero_data;
    requestMarch({.sceneOwner = Weak<Object>(this),
                  .scene = _getSceneMock(),
                  .tile = tile,
                  .army_type = std::string(WorldMapArmyGlobals::type::ATTACK),
                  .heroes = {Hero::CreateOtherPlayersHero(record)}});
}

} // namespace veldrane
