#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr int kChunks = 9;
constexpr int kTilesPerChunk = 256;

/// The ruins that the world map knows of in the city's province, by the tile's record.
std::vector<WorldMapTileData> ruinsAroundCity() {
    const TileLocation city = City::current()->map().value_or(TileLocation{});
    WorldController* world = WorldScene::GetInstance()->controller.get();
    std::vector<WorldMapTileData> ruins;
    for (int chunk = 1; chunk <= kChunks; ++chunk) {
        for (int tile = 1; tile <= kTilesPerChunk; ++tile) {
            const WorldMapTileData record =
                world->getTileData(WorldMapLocation::IdFromParts(city.province_id, chunk, tile));
            if (record.overlay() == WorldMapTileObject::kObjectRuinControlPoint)
                ruins.push_back(record);
        }
    }
    return ruins;
}

std::optional<WorldMapTileData> ownRuin() {
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        if (ruin.user_id() == Empire::current()->user_id())
            return ruin;
    return std::nullopt;
}

/// A finger on the tile as the world map shows it.
void tapTile(const TileLocation& at) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(tile);
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    press.changedLocation = ZRGraphics::windowToDevice(world->getCamera()->worldToScreen(tile->getWorldPosition()));
    world->onCursorPress(press);
}

/// Ruins of every type stand around a new city, the nearest one its own. Tapping that one on the world map opens its
/// popup, and its upgrade goes to the server, which raises the ruin a level on the map.
TEST(RuinJourneyTest, ATapOnTheCitysRuinOpensItsPopupAndItsUpgradeRaisesItOnTheMap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   ownRuin();
        },
        kPatience));
    std::vector<int> types;
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        types.push_back(ruin.ruin_type());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));

    const WorldMapTileData ruin = *ownRuin();
    EXPECT_EQ(ruin.integer("ruin_level"_k), 1);
    const TileLocation at = ruin.location();
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return bool(WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id)); },
        kPatience));
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Old Mill");
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 1/3");
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_8")) << "the holder may upgrade it";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_1")) << "nor attack its own ruin";
    journey.screen.shoot("ruin_popup");

    journey.screen.tap("ruin_btn_8");
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k) == 2;
        },
        kPatience));

    // The raised ruin's next popup reads its new level.
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 2/3");
}

} // namespace
} // namespace veldrane
