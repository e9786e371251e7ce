/*
 * Drives the made-up maps that tutorial lessons play on: their cities, the marches between them
 * and the generated tile records. Tests take a world, send marches, advance the client's clock and
 * compare the arrivals a listener collected with the tile and army tables the world keeps. A world
 * comes from `GetInstance`, which shares one object per class, or from `make`, which gives the
 * test its own. Sequences reach the shared worlds by name through `require`, in C++ bodies and in
 * JSON text alike. Each test that sends marches calls `cleanup()` at its end, because ambient
 * marches would otherwise keep starting new ones.
 */
#include "base/Json.h"
#include "game/cityscene/CityState.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/tutorial/scripts/ScriptData.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/tutorial/worlds/MockTileDataGenerator.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/tutorial/worlds/TileFinder_FTUETutorialWorldController.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/model/WorldMapObjects.h"
#include "support/PlainPlayer.h"
#include "support/TestClient.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace veldrane {
namespace {

using MockTileDataGenerator::MOCK_TILE;

// Members are destroyed in reverse order, so `arrivals` goes before `arrived`, the list its
// callback writes to, and `client` goes last.
class TutorialWorldsTest : public testing::Test {
protected:
    // Members are built before this body runs, so the player is synced with `client` already in
    // place.
    TutorialWorldsTest() { syncPlainPlayer(100); }

    /// Each arrival the world reports, as the state of the march.
    void listen(TutorialWorldController& world) {
        // The connection is kept in the fixture so that it outlasts this call. Call this before
        // sending a march, or its first arrival may be missed.
        arrivals = world.addArmyArrivedListener(
            [this](const Value& army) { arrived.push_back(Fields(army).text("state"_k)); });
    }

    // Turns an id into the province, chunk and tile that `_getMarchDuration` takes.
    static TileLocation at(WorldMapLocation::Id id) {
        const LocationParts parts = WorldMapLocation::PartsFromId(id);
        return {parts.province_id, parts.chunk_id, parts.tile_id};
    }

    TestClient client{{.game = true}};
    std::vector<std::string> arrived;
    Connection arrivals;
};

TEST_F(TutorialWorldsTest, TheAllianceLessonLaysOutItsCitiesAroundTheMadeUpPlayer) {
    const auto world = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    EXPECT_EQ(TutorialWorldController::GetInstance<FTUETutorialWorldController>(), world) << "one world a class";
    EXPECT_EQ(world->current_player.user_id, 1);
    EXPECT_EQ(world->current_player.alliance_id, 1);
    EXPECT_EQ(world->getCurrentPlayerLocation(), (TileLocation{1, 5, 115}));

    const WorldMapTileData home = world->getPlayerTile();
    EXPECT_EQ(home.overlay(), WorldMapTileObject::kObjectCity);
    EXPECT_EQ(home.user_id(), 1);
    // One home, three allies and four enemies: 1 + 3 + 4 = 8.
    EXPECT_EQ(world->getTutorialTiles().size(), 8u);
    const std::vector<WorldMapTileData> allies = world->getAllAllyTiles();
    const std::vector<WorldMapTileData> enemies = world->getAllEnemyTiles();
    ASSERT_EQ(allies.size(), 3u);
    ASSERT_EQ(enemies.size(), 4u);
    // The order of the list matters: `getOneAllyLocationId` answers with the first ally, the one
    // on tile 101.
    EXPECT_EQ(allies[0].locationId(), world->getOneAllyLocationId());
    EXPECT_EQ(allies[0].tile_id(), 101);
    EXPECT_EQ(allies[0].text("empire_name"_k), "Ser Aldric");
    EXPECT_EQ(allies[0].alliance_id(), 1);
    EXPECT_EQ(enemies[3].tile_id(), 150);
    EXPECT_EQ(enemies[3].text("empire_name"_k), "The Black Wolf");
    EXPECT_EQ(enemies[3].alliance_id(), 0);
    EXPECT_EQ(enemies[0].integer("display_hero_id"_k), 3) << "the first enemy's hero";

    // The name selects the hero: `hero_sela_name` gives 3 in both `id` and `hero_id`, the same
    // hero that the first enemy displays.
    const Value hero = TutorialWorldController::CreateMockedHeroData("hero_sela_name");
    EXPECT_EQ(hero["id"].integer(), 3);
    EXPECT_EQ(hero["hero_id"].integer(), 3);
    EXPECT_EQ(hero["empire"]["username"].text(), "YOUR NAME");
    EXPECT_GE(hero["level"].integer(), 1);
    EXPECT_EQ(world->hero_data["name"].text(), "hero_arin_name") << "the default hero's without a name";
    // This is the shared instance, so it is cleared here rather than left filled for the next
    // caller of `GetInstance`.
    world->cleanup();
}

TEST_F(TutorialWorldsTest, ASequenceTakesItsWorldThroughRequireByTheWorldsName) {
    Value taken;
    TutorialScriptLoader::Register("lesson", [&taken](TutorialScript& script, const ScriptValues&) {
        const ScriptValues module = script("require", "PVE_FTUETutorialWorldController");
        // An empty result is tested first, since `module[0]` would read past its end; `taken` then
        // stays empty and the comparison below fails cleanly.
        taken = module.empty() ? Value() : module[0]["GetInstance"_k]();
        return ScriptValues{};
    });
    const Ref<TutorialScript> run = TutorialScript::Run(
        TutorialScript::Kind::Plain, {.script = *TutorialScriptLoader::GetScript("lesson"), .no_tutorial = true});
    // The body contains no wait, so it has run to its end by the time `Run` returns.
    EXPECT_TRUE(run->isFinished());
    EXPECT_EQ(taken.as<PVE_FTUETutorialWorldController>(),
              TutorialWorldController::GetInstance<PVE_FTUETutorialWorldController>());
}

TEST_F(TutorialWorldsTest, AWrittenSequenceSendsTheLessonsMarchesThroughTheWorldsFunctionsAndHearsThemArrive) {
    std::string error;
    // `op` runs a sequence operation and `call` a function; `as` names the result, and `$name`
    // reads it back, also into a field as in `$after.last_state`. `each` runs its steps with `leg`
    // set to `going` and then to `back`. The inner `params` and `do` form the start function of
    // `waitFor`, with the completion arriving as `$done`. Each leg removes its listener, so that
    // the second arrival does not call the completion of the first.
    std::optional<TutorialScript::Body> body = TutorialScriptData::Read(R"({"steps": [
        {"op": "require", "args": ["FTUETutorialWorldController"], "as": "lessons"},
        {"call": "$lessons.GetInstance", "as": "world"},
        {"call": "$world.getOneEnemyLocationId", "as": "enemy"},
        {"call": "$world.sendAttack", "args": ["$enemy", "hero_sela_name"], "as": "army"},
        {"each": ["going", "back"], "as": "leg", "do": [
          {"op": "waitFor", "args": ["$leg", "$enemy", {"params": ["done"], "do": [
            {"call": "$world.addArmyArrivedListener", "args": ["$done"], "as": "listening"}]}]},
          {"call": "$world.removeArmyArrivedListener", "args": ["$listening"]}
        ]},
        {"call": "$world.getTileData", "args": ["$enemy"], "as": "after"},
        {"call": "$world.getAllAllyTiles", "as": "allies"},
        {"return": ["$army", "$after.last_state", "$allies"]}
      ]})",
                                                                        error);
    ASSERT_TRUE(body) << error;
    // Stays empty until the finish callback runs, which tells a sequence still waiting from one
    // that ended without values.
    std::optional<ScriptValues> results;
    const Ref<TutorialScript> run = TutorialScript::Run(
        TutorialScript::Kind::Plain, {.script = std::move(*body),
                                      .no_tutorial = true,
                                      .finish_callback = [&](const ScriptValues& values) { results = values; }});
    // The same shared object that the JSON steps got, so the army they sent can be read from here.
    // The attack has already gone out, since the steps ran up to their first wait inside `Run`.
    const auto world = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    ASSERT_TRUE(world->last_army_key);
    // 2.1 seconds cover the two-second way out; 4.1 more, 6.2 in all, cover the rest up to the
    // return.
    client.advance(2.1);
    EXPECT_FALSE(run->isFinished()) << "it waits for the way back too";
    client.advance(4.1);
    ASSERT_TRUE(run->isFinished());
    ASSERT_TRUE(results && results->size() == 3);
    EXPECT_EQ(results->at(0).text(), *world->last_army_key);
    EXPECT_EQ(results->at(1).integer(), CityState::kRazedState);
    EXPECT_EQ(results->at(2).size(), 3u);
    // The two waits count, one for each leg; `require` and the plain calls do not move the index.
    EXPECT_EQ(run->step_index, 2);

    // `nowhere` cannot be turned into a location, so the sequence fails at its last step and never
    // counts as finished.
    client.expectLog("no location id");
    const Ref<TutorialScript> astray =
        TutorialScript::Run(TutorialScript::Kind::Plain, {.script = *TutorialScriptData::Read(R"({"steps": [
        {"op": "require", "args": ["FTUETutorialWorldController"], "as": "lessons"},
        {"call": "$lessons.GetInstance", "as": "world"},
        {"call": "$world.sendAttack", "args": ["nowhere"]}]})",
                                                                                              error),
                                                          .no_tutorial = true});
    EXPECT_FALSE(astray->isFinished());
    world->cleanup();
}

TEST_F(TutorialWorldsTest, AnAttackOnAnEnemyTakesTwoSecondsRazesItAndIsHeardGoingAndComingBack) {
    // A world of its own, so `army_data` holds no marches from other tests.
    const auto world = make<FTUETutorialWorldController>();
    listen(*world);
    const WorldMapTileData enemy = world->getTileData(world->getOneEnemyLocationId());
    // Two seconds for this march, whereas the ambient test finds the rounded-up distance between
    // two other tiles.
    EXPECT_EQ(world->_getMarchDuration(enemy.location(), world->current_player.map), 2);

    world->sendAttack(enemy, std::string("hero_sela_name"));
    ASSERT_TRUE(world->last_army_key);
    EXPECT_EQ(world->army_data[*world->last_army_key]["hero_id"].integer(), 3);
    // The clock stands at 1.9, 2.1, 4.2 and 6.3 seconds in turn: nothing yet, arrival at the
    // enemy, the city razed, the army home again.
    client.advance(1.9);
    EXPECT_TRUE(arrived.empty());
    client.advance(0.2);
    EXPECT_EQ(arrived, std::vector<std::string>{"advancing"});
    client.advance(2.1);
    // Read anew from the world, because `enemy` was taken before the attack.
    EXPECT_EQ(world->getTileData(enemy.locationId()).integer("last_state"_k), CityState::kRazedState);
    client.advance(2.1);
    EXPECT_EQ(arrived, (std::vector<std::string>{"advancing", "returning"}));
    world->cleanup();
}

TEST_F(TutorialWorldsTest, AReinforcementGoesAtOnceAndStaysWithTheAlly) {
    const auto world = make<FTUETutorialWorldController>();
    listen(*world);
    client.expectLog("Unknown march");
    world->requestReinforcement(world->getTileData(world->getOneAllyLocationId()), {});
    ASSERT_TRUE(world->last_army_key);
    EXPECT_EQ(world->army_data[*world->last_army_key]["type"].text(), "reinforce");
    client.advance(2.1);
    // The clock is now at 7.1 seconds. An attack is back home by 6.3, so a returning reinforcement
    // would have been heard as a second arrival.
    client.advance(5);
    EXPECT_EQ(arrived, std::vector<std::string>{"advancing"});
    EXPECT_EQ(world->army_data.size(), 1u) << "a reinforcement does not come back";
    world->cleanup();
}

TEST_F(TutorialWorldsTest, AmbientMarchesTakeTheirDistanceAndStopWithTheWorld) {
    const auto world = make<FTUETutorialWorldController>();
    const TileLocation a = at(WorldMapLocation::IdFromParts(1, 5, 32));
    const TileLocation b = at(WorldMapLocation::IdFromParts(1, 5, 245));
    const double distance = WorldMapLocation::GetDistanceBetweenLocations({1, 5, 32}, {1, 5, 245});
    // Rounded up to whole seconds: a distance of 7.2 would take 8.
    EXPECT_EQ(world->_getMarchDuration(a, b), std::ceil(distance));

    world->startAmbientMarches();
    const std::size_t tiles = world->tile_data.size();
    // The eight tiles of the lesson plus ten cities added for the ambient marches.
    EXPECT_EQ(tiles, 8u + 10u);
    std::set<std::string> names;
    for (const auto& [location, tile] : world->tile_data) {
        const std::string name = tile.field("empire_name"_k).text();
        // Generated cities are called `City.` and their user id, so finding that prefix would mean
        // that a tile kept its generated name.
        EXPECT_EQ(name.find("City."), std::string::npos) << "a lord's name, not a number: " << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), tiles) << "every lord is named apart";
    ASSERT_TRUE(world->last_army_key);
    EXPECT_EQ(world->army_data.size(), 2u) << "one allied and one enemy march";
    // A second start is not without effect: the cities are kept as they are, but two more marches
    // set out, 2 + 2 = 4.
    world->startAmbientMarches();
    EXPECT_EQ(world->tile_data.size(), tiles) << "no second set of cities";
    EXPECT_EQ(world->army_data.size(), 4u);

    // A copy, because the world overwrites `last_army_key` with each new march; a changed key is
    // the sign that another one set out.
    const std::string before = *world->last_army_key;
    client.expectLog("Unknown march");
    client.advance(400);
    EXPECT_NE(*world->last_army_key, before) << "the loops go on";
    world->cleanup();
    // Taken after the cleanup, which leaves the last key readable. The same 400 seconds that
    // brought new marches before must now bring none.
    const std::string stopped = *world->last_army_key;
    client.advance(400);
    EXPECT_EQ(*world->last_army_key, stopped);
}

TEST_F(TutorialWorldsTest, TheCreatureWorldsHoldTheLessonsCreatureAndTheTileFinderMarchesInHalfASecond) {
    const WorldMapObjects* creature = WorldMapObjects::GetByUID(PVE_FTUETutorialWorldController::kCreatureUid);
    ASSERT_TRUE(creature);
    const auto pve = make<PVE_FTUETutorialWorldController>();
    EXPECT_EQ(pve->getPveTileData().overlay(), WorldMapTileObject::kObjectCreature);
    // The tile carries the creature's `id()`, not the uid it was looked up by.
    EXPECT_EQ(pve->getPveTileData().object_id(), creature->id());
    EXPECT_EQ(pve->getPveTileData().tile_id(), 101);
    EXPECT_EQ(pve->_getMarchDuration(pve->getPveTileData().location(), pve->current_player.map), 2);
    pve->cleanup();

    const auto finder = make<TileFinder_FTUETutorialWorldController>();
    EXPECT_EQ(finder->override_max_pve_attack, 1);
    EXPECT_EQ(finder->getPveTileData().overlay(), WorldMapTileObject::kObjectNone);
    EXPECT_FALSE(finder->getPveTileData().has("object_id"_k)) << "an empty tile until the creature comes";
    finder->addPveCreature();
    EXPECT_EQ(finder->getPveTileData().object_id(), creature->id());
    // Half a second cannot be a distance rounded up, so this world uses a time of its own.
    EXPECT_EQ(finder->_getMarchDuration({1, 5, 1}, {1, 5, 200}), 0.5);
    finder->cleanup();
}

TEST_F(TutorialWorldsTest, MockTilesDrawAfreshWhileASyncAnswersTheSameRecordTheSame) {
    const WorldMapLocation::Id place = WorldMapLocation::IdFromParts(4, 5, 9);
    const Value first = MockTileDataGenerator::get_tile_data(place, MOCK_TILE::CITY);
    const Value second = MockTileDataGenerator::get_tile_data(place, MOCK_TILE::CITY);
    // Same place and same kind, yet two different records, so a caller has to keep the first one
    // if it needs stable data.
    EXPECT_NE(json::encode(first), json::encode(second));
    EXPECT_EQ(first["province_id"].integer(), 4);
    EXPECT_EQ(first["overlay"].integer(), WorldMapTileObject::kObjectCity);
    // The user id is drawn, so the name is checked against the id in the same record and not
    // against a fixed text.
    EXPECT_EQ(first["empire_name"].text(), "City." + std::to_string(first["user_id"].integer()));
    EXPECT_EQ(MockTileDataGenerator::get_tile_data(place, MOCK_TILE::EMPTY).size(), 0u);
    EXPECT_EQ(MockTileDataGenerator::get_tile_data(place, MOCK_TILE::CREATURE)["object_id"].integer(), 1)
        << "the first creature of the sheet";
    // Occupation is no overlay of its own: the record keeps `kObjectNone` and shows the army
    // through fields such as `army_load`.
    const Value occupied = MockTileDataGenerator::get_tile_data(place, MOCK_TILE::OCCUPIED_RESOURCE);
    EXPECT_EQ(occupied["army_load"].integer(), 10500);
    EXPECT_EQ(occupied["overlay"].integer(), WorldMapTileObject::kObjectNone);

    const WorldMapTileData city = WorldMapTileData::Create(place, {{"overlay", 1}, {"power", 500}, {"vip_level", 7}});
    const Value answer = MockTileDataGenerator::get_sync_tile_response(city);
    // The tile's `power` comes back under two keys, `display_power` and `power`.
    EXPECT_EQ(answer["display_power"].integer(), 500);
    EXPECT_EQ(answer["power"].integer(), 500);
    EXPECT_EQ(answer["vip_level"].integer(), 7);
    EXPECT_EQ(answer["scout_cost"].integer(), 1150);
    const WorldMapTileData field = WorldMapTileData::Create(place, {{"overlay", 0}});
    const Value amount = MockTileDataGenerator::get_sync_tile_response(field);
    EXPECT_EQ(json::encode(MockTileDataGenerator::get_sync_tile_response(field)), json::encode(amount));
    // Two empty answers would be equal as well, so the presence of the amount is checked
    // separately.
    EXPECT_TRUE(amount["r_amount"].isPresent());
    EXPECT_TRUE(
        MockTileDataGenerator::get_sync_tile_response(WorldMapTileData::Create(place, {{"overlay", 4}})).isAbsent())
        << "a wonder gets no answer";
}

} // namespace
} // namespace veldrane
