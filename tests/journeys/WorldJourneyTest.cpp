#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TileLocation cityPlace() {
    const auto map = City::current()->map();
    return {map->province_id, map->chunk_id, map->tile_id};
}

/// Enters the world map and waits until the tile at that place is shown with its owner.
bool showsCity(Journey& journey, const TileLocation& place, int owner) {
    journey.client.activate();
    return journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world || SceneManager::GetInstance().getActiveSceneName() != "Field")
            return false;
        const Ref<WorldMapTile> tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && tile->data.user_id() == owner;
    });
}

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

    for (Journey* journey : {&first, &second}) {
        journey->client.activate();
        journey->screen.tap("nav_scene");
    }
    EXPECT_TRUE(showsCity(first, secondCity, 2));
    EXPECT_TRUE(showsCity(second, firstCity, 1));

    // The second player scouts the first one's city.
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
