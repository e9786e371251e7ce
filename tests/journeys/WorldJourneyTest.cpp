#include "framework/net/NetSession.h"
#include "game/city/City.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// Two players on one sandbox see each other's cities on the world map, and a march that one sends shows on the
/// other's.
TEST(WorldJourneyTest, TwoPlayersSeeEachOthersCitiesAndMarches) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());

    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();

    EXPECT_TRUE(seesCityOnTheMap(first, secondCity, 2));
    EXPECT_TRUE(seesCityOnTheMap(second, firstCity, 1));

    // The second player scouts the first one's city, once the first is no longer under a new player's shield.
    setNewPlayerShield(first.sandbox, 1, false);
    second.client.activate();
    const Ref<WorldScene> world = WorldScene::GetInstance();
    WorldController* live = world->controller.get();
    live->requestMarch({.tile = live->getTileData(WorldMapLocation::IdFromParts(firstCity.province_id,
                                                                                firstCity.chunk_id, firstCity.tile_id)),
                        .army_type = std::string(WorldMapArmyGlobals::type::SCOUT)});
    ASSERT_TRUE(second.client.runUntil([] { return !WorldScene::GetInstance()->getArmiesFromUser(2).empty(); }));

    first.client.activate();
    EXPECT_TRUE(first.client.runUntil([] {
        const auto marches = WorldScene::GetInstance()->getArmiesFromUser(2);
        return !marches.empty() && Fields(marches.begin()->second).text("type"_k) == "scout";
    }));
}

} // namespace
} // namespace veldrane
