#include "game/world/WorldScene.h"
#include "WorldFixture.h"
#include "framework/scene/SceneManager.h"
#include "game/hud/GameAppDelegate.h"
#include "game/world/WorldMapTile.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/icons/MapIconModels.h"
#include "game/world/scene/WorldSceneHud.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "support/Screen.h"

namespace veldrane {
namespace {

class WorldSceneTest : public testing::Test {
protected:
    WorldSceneTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    Ref<WorldScene> enter() {
        screen.tap("nav_scene");
        client.advance(2);
        return WorldScene::GetInstance();
    }

    static Value ownCityAnswer() {
        return {{"chunks", Value::list({Value{{"p_id", 1},
                                              {"c_id", 2},
                                              {"tiles", Value::list({Value{{"id", 3},
                                                                           {"overlay", 1},
                                                                           {"user_id", 1},
                                                                           {"empire_id", 1},
                                                                           {"city_level", 4},
                                                                           {"empire_name", "<b>Ash</b>"}}})}}})}};
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(WorldSceneTest, TheWorldButtonShowsTheProvinceAroundTheCityAndTheCityButtonComesBack) {
    const Ref<WorldScene> world = enter();
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 1);
    ScriptedRequest& request = client.server().next("map/get_overlay_info");
    EXPECT_EQ(request.json("center_chunk")["p"].integer(), 1);
    request.answer(ownCityAnswer());
    client.frame();
    client.frame();
    const Ref<WorldMapTile> home = world->getWorldTileById(1, 2, 3);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isLoaded);
    EXPECT_EQ(home->data.text("empire_name"_k), "<b>Ash</b>");
    client.advance(1);
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 1);
    EXPECT_TRUE(screen.isOpen(WorldSceneHud::kDocument));

    screen.tap("nav_scene");
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(WorldSceneTest, ALockedWorldMapOnlyShowsAToast) {
    setFeature("LockWorldMapFeature");
    screen.tap("nav_scene");
    client.advance(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 0);
    EXPECT_TRUE(screen.isOpen("v_error_toast.rml"));
}

TEST_F(WorldSceneTest, ZoomingOutBringsTheMidAndThenTheHighIconsWithTheirInterest) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    IconLayerManager* icons = world->iconLayerManager();
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::LOW);
    const int before = client.server().count("map/set_mip_chunk_interest");

    world->scroller->zoomTo(1.4);
    client.advance(1.5);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::MID);
    EXPECT_TRUE(world->mega_zoom_mode);
    world->scroller->zoomTo(0.7);
    client.advance(1.5);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::HIGH);
    // The player's own city is in the high icons though no answer named it.
    EXPECT_GE(icons->highModel()->tileCount(), 1u);
    EXPECT_GT(client.server().count("map/set_mip_chunk_interest"), before);
    EXPECT_EQ(client.server().last("map/set_mip_chunk_interest").params["incremental"].integer(), 1);
}

TEST(WorldIcons, EachZoomBelongsToTheSmallestStageThatHoldsIt) {
    const auto& stages = WorldSceneVariant::ZOOM_STAGES;
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages.front()), 1);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages[2]), 3);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages[2] + 0.01), 4);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages.back() + 1), static_cast<int>(stages.size()) + 1);
}

} // namespace
} // namespace veldrane
