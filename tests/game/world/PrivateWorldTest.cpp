/*
 * Runs marches, tile changes and object searches in a world simulated on the client, without a
 * server answering. The fixture builds a world from three tiles and records the state of each
 * march the world reports. The tests order or simulate a march, advance the client's clock past
 * its arrival and the fight or gathering, and then read the tiles and the marches still listed.
 * Results depend on elapsed time, so the order and size of the advances are part of what is
 * checked.
 */
#include "WorldFixture.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/cityscene/CityState.h"
#include "game/military/heroes/HeroSelector.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "support/Screen.h"

#include <optional>

namespace veldrane {
namespace {

class PrivateWorldTest : public testing::Test {
protected:
    // Turns map coordinates into the chunk and tile ids that make up a location id. The first part
    // of that id is fixed at 1, so the tiles built here share it and differ by chunk and tile.
    static WorldMapTileData tileAt(int x, int y, const Value& fields) {
        const WorldUtils::ChunkAndTile ids = WorldUtils::ConvertXYToTileIds(x, y);
        return WorldMapTileData::Create(WorldMapLocation::IdFromParts(1, ids.chunk_id, ids.tile_id), fields);
    }

    // The player's user_id of 1 matches that of the home tile and not the enemy's 9, while the
    // field has no owner. The world receives the tiles here, so a later change to a member such as
    // home has to be passed on by the test that makes it.
    PrivateWorldTest() {
        syncPlainPlayer(100);
        home = tileAt(10, 20, {{"overlay", 1}, {"user_id", 1}, {"empire_name", "Home"}});
        enemy = tileAt(13, 21, {{"overlay", 1}, {"user_id", 9}, {"empire_name", "Foe"}});
        field = tileAt(10, 16, {{"r_level", 2}, {"r_amount", 500}});
        PrivateClientWorldController::Player player{.user_id = 1, .map = home.location()};
        world = make<PrivateClientWorldController>(nullptr, std::vector{home, enemy, field}, player);
        // Keeps the key and state of each report in the order they arrive, so heard.back() is the
        // latest one. The connection is declared after heard and is therefore destroyed before the
        // vector that the listener writes to.
        marches = world->addArmyDataListener([this](const std::string& key, const Value& march) {
            heard.emplace_back(key, Fields(march).text("state"_k));
        });
    }

    MarchOrder order(const WorldMapTileData& to, std::string_view type) const {
        return {.tile = to, .army_type = std::string(type)};
    }

    TestClient client{{.game = true}};
    WorldMapTileData home, enemy, field;
    Ref<PrivateClientWorldController> world;
    std::vector<std::pair<std::string, std::string>> heard;
    Connection marches;
};

TEST_F(PrivateWorldTest, AMarchLastsItsDistanceRoundedUpAndNeverSharesAnId) {
    // Enemy and home lie 3 columns and 1 row apart and give a duration of 3, which the timings of
    // the city tests build on. A march to its own tile takes no time.
    EXPECT_EQ(world->_getMarchDuration(enemy.location(), home.location()), 3);
    EXPECT_EQ(world->_getMarchDuration(home.location(), home.location()), 0);
    const std::string first = world->_addAdvancingMarch("attack", enemy.location(), home.location());
    // A second world with the same tiles starts the same march. Comparing army ids across two
    // worlds shows that the numbering does not begin again with each of them.
    const auto other = make<PrivateClientWorldController>(nullptr, std::vector{home, enemy});
    const std::string second = other->_addAdvancingMarch("attack", enemy.location(), home.location());
    EXPECT_NE(WorldMapArmy::splitKey(first).army_id, WorldMapArmy::splitKey(second).army_id);
    other->cleanup();
}

TEST_F(PrivateWorldTest, TheRealmsHeroStandsInUntilItsPageUnloadsOrTheRealmEnds) {
    Screen screen(client);
    world->hero_data = Value{{"id", 77}, {"hero_id", 77}, {"name", "Ysolde"}};
    const auto realmHero = [] { return HeroSelector::GetHeroById(77); };
    const Ref<UIDocument> page = screen.openMarkup("<div/>");
    world->overrideHeroDataSource(page);
    ASSERT_TRUE(realmHero());
    // The override is tied to the page, and its end shows after the next frame, hence the frame
    // between closing and looking. The second half leaves its page open, so there cleanup() has to
    // be what removes the hero.
    page->Close();
    client.frame();
    EXPECT_FALSE(realmHero());

    world->overrideHeroDataSource(screen.openMarkup("<div/>"));
    ASSERT_TRUE(realmHero());
    world->cleanup();
    EXPECT_FALSE(realmHero()) << "the page outlives the realm";
}

TEST_F(PrivateWorldTest, AnAttackRazesTheCityAndTheMarchComesHome) {
    // The march takes 3 seconds. At 3.5 it has arrived, at 4.0 the city still has last_state 0,
    // and at 6.1 it is razed and the march is on its way back. Ten more seconds cover the return,
    // after which no army may be left.
    world->requestMarch(order(enemy, "attack"));
    client.advance(3.5);
    std::map<std::string, std::string> effects;
    const Connection listening = world->addEffectsListener([&](const auto& played) { effects = played; });
    client.advance(0.5);
    EXPECT_EQ(world->getTileData(enemy.locationId()).integer("last_state"_k), 0);
    client.advance(2.1);
    EXPECT_EQ(world->getTileData(enemy.locationId()).integer("last_state"_k), CityState::kRazedState);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.back().second, "returning");
    client.advance(10);
    EXPECT_TRUE(world->army_data.empty());
}

TEST_F(PrivateWorldTest, ADefenderWhoWinsKeepsTheCity) {
    // Here the march ends in the city's victory state instead of the razed one, seen at 6.5
    // seconds, later than the 6.1 at which the attack test finds its city razed.
    world->simulateMarchOnCityFromTile(enemy, home, 3);
    client.advance(6.5);
    EXPECT_EQ(world->getTileData(enemy.locationId()).integer("last_state"_k), CityState::kVictoryState);
}

TEST_F(PrivateWorldTest, GatheringEmptiesTheTileAndReturns) {
    world->requestMarch(order(field, "gather"));
    // While the march gathers, the tile carries the player's user_id. By 13 seconds its r_level
    // has dropped from 2 to 0 and the last report is the return.
    client.advance(2.5);
    EXPECT_EQ(world->getTileData(field.locationId()).user_id(), 1);
    client.advance(10.5);
    EXPECT_EQ(world->getTileData(field.locationId()).r_level(), 0);
    EXPECT_EQ(heard.back().second, "returning");
}

TEST_F(PrivateWorldTest, ReinforcingAnAllyOnlyWarnsOnArrival) {
    const WorldMapTileData ally = tileAt(12, 20, {{"overlay", 1}, {"user_id", 5}, {"alliance_id", 4}});
    // Both tiles now have alliance 4 although their owners differ, which makes the target an ally
    // and not an enemy. The changed home is handed to the simulation as the origin.
    home.set("alliance_id", 4);
    world->setTileData(ally, true);
    client.expectLog("Unknown march");
    world->simulateMarchOnCityFromTile(ally, home);
    client.advance(3);
    // The arrival logs the warning and leaves the march listed: nothing sends it home or removes
    // it.
    EXPECT_EQ(world->army_data.size(), 1u);
}

TEST_F(PrivateWorldTest, UnheldPlacesAreEmptyAndUnowned) {
    const WorldMapLocation::Id nowhere = WorldMapLocation::IdFromParts(1, 70, 5);
    // A lookup of a tile the world does not hold still returns something that can be written to.
    // The write must not stick, or the next lookup of an unheld tile would see overlay 1.
    world->getTileData(nowhere).set("overlay", 1);
    EXPECT_EQ(world->getTileData(nowhere).overlay(), 0);
    EXPECT_FALSE(world->isOwnedByPlayer(world->getTileData(nowhere)));
}

TEST_F(PrivateWorldTest, SearchesAnswerLaterAndFindEachUid) {
    // The farther wolf is listed first, so the expected 4 before 9 shows that answers are sorted
    // by distance. The bear shares type and level with the wolves and must not appear in their
    // list.
    world->setActiveTileObjects(
        Value::list({Value{{"tile_type", 3},
                           {"entries", Value::list({Value{{"uid", "wolf"}, {"level", 1}, {"distance", 9}},
                                                    Value{{"uid", "wolf"}, {"level", 1}, {"distance", 4}},
                                                    Value{{"uid", "bear"}, {"level", 1}, {"distance", 6}}})}}}));
    std::vector<double> found;
    world->getClosestMapObject({}, 3, "wolf", 1, 0,
                               [&](const Value& list) {
                                   for (const Value entry : list.items())
                                       found.push_back(entry["distance"].number());
                               },
                               {});
    world->getClosestMapObject({}, 3, "bear", 1, 0, [&](const Value& list) { found.push_back(list.size()); }, {});
    // The callbacks must not run inside the call. Two searches are open at once and each gets its
    // own answer: the two wolves' distances, then a list of size 1 for the bear.
    EXPECT_TRUE(found.empty());
    client.frame();
    client.frame();
    EXPECT_EQ(found, (std::vector<double>{4, 9, 1}));

    // Nothing of that uid as far out as asked: an error, and an empty answer all the same.
    client.expectLog("no match found!");
    std::optional<double> none;
    // The wolves stand at 4 and 9, both nearer than the 10 asked for, so none qualifies. Starting
    // with an empty optional tells a callback that got an empty list from one that never ran.
    world->getClosestMapObject({}, 3, "wolf", 1, 10, [&](const Value& list) { none = list.size(); }, {});
    client.frame();
    client.frame();
    EXPECT_EQ(none, 0);
}

} // namespace
} // namespace veldrane
