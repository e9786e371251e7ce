/*
 * Runs the world map on a controller that makes up its tiles locally, and drives the test menu
 * together with the tutorial test that it starts and stops. The fixture brings a synced player to
 * the default scene and forgets the requests made on the way. From there one test enters the demo
 * world through the menu, one asks two controllers directly about the same places, and one follows
 * the flags that menu and tutorial test keep in FileCache.
 */
#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/FileCache.h"
#include "game/devtools/Register.h"
#include "game/devtools/sandbox/SandboxDemoWorldController.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/hud/GameAppDelegate.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class DemoWorldTest : public testing::Test {
protected:
    DemoWorldTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        // Drops the requests recorded while the scenes came up, so that a test sees just those it
        // causes itself.
        client.server().clear();
    }

    // Members are built in this order and before the constructor body runs: screen takes client,
    // so client has to come first, and it is destroyed last.
    TestClient client{{.game = true}};
    Screen screen{client};
};

// Goes the way of a developer: switch on, tools installed and started, menu opened, entry tapped.
// The request check accepts an empty list as well as repeated map/set_mip_chunk_interest; another
// name fails and is printed.
TEST_F(DemoWorldTest, TheWorldMapRunsOnTheDemoWorldWithoutTheServer) {
    ZRConfig::set("debug_commands"_k, true);
    DevTools::Install();
    DevTools::Start();
    TestMenu::ShowMenu(false);
    client.frame();
    screen.tap("demo_world");
    client.advance(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), std::optional<std::string>("Field"));
    // The tiles come from the demo world: the world asks the server for none of them.
    for (const std::string& name : client.server().names())
        EXPECT_TRUE(name == "map/set_mip_chunk_interest") << name;
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world);
    EXPECT_TRUE(dynamic_cast<SandboxDemoWorldController*>(world->getController().get()));
    client.advance(3);
    screen.shoot("demo_world");
}

TEST_F(DemoWorldTest, APlaceAnswersTheSameTileAndTruceEveryTime) {
    const auto world = make<SandboxDemoWorldController>();
    const TileLocation home = world->getCurrentPlayerLocation();
    const WorldMapTileData city =
        world->getTileData(WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, home.tile_id));
    EXPECT_EQ(WorldMapTileData::GetTileType(city), WorldMapTileData::Type::City);
    EXPECT_EQ(city.user_id(), world->current_player.user_id);
    // The tile after the player's city holds a creature: with the city on tile n, n + 1 is asked
    // for.
    const WorldMapTileData creature =
        world->getTileData(WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, home.tile_id + 1));
    EXPECT_EQ(WorldMapTileData::GetTileType(creature), WorldMapTileData::Type::Creature);

    const WorldMapLocation::Id empty =
        WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, home.tile_id + 40);
    // The tile is asked for twice and compared as JSON text, so a difference in one field is
    // enough to fail.
    EXPECT_EQ(json::encode(world->getTileData(empty).values()), json::encode(world->getTileData(empty).values()));
    for (int tile = 50; tile < 60; ++tile) {
        const WorldMapLocation::Id place = WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, tile);
        const WorldController::Truce first = world->hasRegularTruce(place);
        const WorldController::Truce again = world->hasRegularTruce(place);
        EXPECT_EQ(first.has, again.has);
        EXPECT_EQ(first.end, again.end);
        EXPECT_EQ(first.type, again.type);
    }
    world->cleanup();

    // Another demo world of the same run makes up the same places.
    const auto other = make<SandboxDemoWorldController>();
    // The first world still answers here although cleanup has been called on it; its Ref keeps the
    // object alive.
    EXPECT_EQ(json::encode(other->getTileData(empty).values()), json::encode(world->getTileData(empty).values()));
    const WorldMapLocation::Id place = WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, 55);
    EXPECT_EQ(other->hasRegularTruce(place).end, world->hasRegularTruce(place).end);
    other->cleanup();
}

TEST_F(DemoWorldTest, APermanentTestMenuComesBackUntilHidden) {
    ZRConfig::set("debug_commands"_k, true);
    // Passing true also stores show_menu, and HideMenu clears it again; the menu opened with false
    // further down is the one for this run.
    TestMenu::ShowMenu(true);
    EXPECT_TRUE(FileCache::Get("test_tool", "menu_config"_k)["show_menu"_k].truthy());
    TestMenu::HideMenu();
    EXPECT_FALSE(TestMenu::IsShown());
    EXPECT_FALSE(FileCache::Get("test_tool", "menu_config"_k)["show_menu"_k].truthy());

    // The menu follows the test, also when something else starts or stops it.
    TestMenu::ShowMenu(false);
    client.frame();
    TestTutorial::StartAutoTest();
    EXPECT_TRUE(TestTutorial::GetState().auto_test_running);
    EXPECT_EQ(screen.text("auto_tutorial"), "Stop tutorial test");
    screen.shoot("test_menu_running");
    TestTutorial::StopAutoTest();
    EXPECT_EQ(screen.text("auto_tutorial"), "Start tutorial test");
    TestMenu::HideMenu();

    // The written flag is good for one start: TestTutorial runs and leaves auto_tutorial cleared,
    // so the second call, after the stop, starts nothing.
    TestTutorial::WriteFlagToTestTutorial();
    TestTutorial::TestTutorial();
    EXPECT_TRUE(TestTutorial::IsRunning());
    EXPECT_FALSE(FileCache::Get("tutorial", "test_tutorial"_k)["auto_tutorial"_k].truthy());
    TestTutorial::StopAutoTest();
    TestTutorial::TestTutorial();
    EXPECT_FALSE(TestTutorial::IsRunning());
}

} // namespace
} // namespace veldrane
