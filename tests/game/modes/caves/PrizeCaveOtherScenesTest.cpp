/*
 * Runs the prize cave scenes PrizeCaveSceneV3Prefab and PrizeCaveSceneV2 directly, and checks
 * which scene the factory returns. The open() helper does the work of entering a cave without the
 * server: it loads the cave data into the scene, gives the model the same counts and makes the
 * scene active. Taps then go to the scene, while hits are read from the shared EmpireDungeon
 * model.
 */
#include "framework/scene/SceneManager.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveScene.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/caves/scene/PrizeCaveSceneV2.h"
#include "game/modes/caves/scene/PrizeCaveSceneV3Prefab.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/mesh/MeshActor.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The scenes that this build does not choose, set up by hand on the mine's goblin.
class PrizeCaveOtherScenesTest : public testing::Test {
protected:
    PrizeCaveOtherScenesTest() {
        client.server().logIn();
        client.frame();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene("City");
        syncRecord("empire_dungeon", "1", {{"dark_energy_count", 100}});
        // The art of these scenes is not in the sample content; the placeholders stand in for it.
        client.allowLog("Cannot find");
        client.allowLog("missing");
    }

    // The scene is registered and has its data before it becomes active, because it opens with the
    // monster and rewards it holds by then.
    template <class Scene> Ref<Scene> open() {
        const auto scene = make<Scene>();
        SceneManager::GetInstance().addScene(scene);
        scene->loadCaveData(
            1,
            Value{{"cave_id", 1},
                  {"monster_uid", "pcm_goblin"},
                  {"monster_count", 0},
                  {"hit_count", 0},
                  {"rewards", Value::list({Value{{"cur_food", 1}}, Value{{"cur_food", 1}}, Value{{"cur_food", 1}}})}});
        // Scene and model keep their own state. Without this the model would not know the cave in
        // which the taps are counted.
        EmpireDungeon::current()->updateCache({{"cave_id", 1}, {"hit_count", 0}, {"monster_count", 0}});
        SceneManager::GetInstance().setActiveScene(scene, true);
        // The frames let the scene finish opening; the tests check opened before they tap.
        client.frames(3);
        return scene;
    }

    TestClient client{{.game = true}};
};

TEST_F(PrizeCaveOtherScenesTest, TheFactoryHandsOutTheFlatSceneAndKeepsOnlyTheOneOfTheCaveShown) {
    EXPECT_EQ(PrizeCaveSceneFactory::GetSceneName(), "PrizeCaveSceneV1");
    EXPECT_FALSE(PrizeCaveSceneFactory::GetCaveScene()) << "nothing is registered by asking";
    // Asking with a cave id creates and registers a scene, unlike the call without an id above.
    const Ref<PrizeCaveSceneBase> first = PrizeCaveSceneFactory::GetCaveScene(5);
    ASSERT_TRUE(first.as<PrizeCaveScene>());
    // The factory recognises a scene by its cave_id, which is set by hand since no cave data is
    // loaded here.
    first->cave_id = 5;
    EXPECT_EQ(PrizeCaveSceneFactory::GetCaveScene(5), first);
    // Another cave gets a new scene, which takes the place of the first. The test's own reference
    // keeps the first one alive for the comparison.
    const Ref<PrizeCaveSceneBase> second = PrizeCaveSceneFactory::GetCaveScene(7);
    EXPECT_NE(second, first);
    EXPECT_EQ(PrizeCaveSceneFactory::GetCaveScene(), second);
}

TEST_F(PrizeCaveOtherScenesTest, ThePrefabSceneCountsTapsWhetherOrNotItsPrefabsHaveArrived) {
    const Ref<PrizeCaveSceneV3Prefab> scene = open<PrizeCaveSceneV3Prefab>();
    ASSERT_TRUE(scene->opened);
    EXPECT_FALSE(scene->getMonsterSceneNode()) << "it keeps no monster nodes of its own";
    scene->onTap();
    EXPECT_EQ(EmpireDungeon::current()->getHitCount(), 1);
    // One second is long enough for the hit to run its course, after which the scene can take the
    // next one.
    client.advance(1);
    EXPECT_FALSE(scene->hitting);
}

TEST_F(PrizeCaveOtherScenesTest, TheThreeDSceneSlidesTwoPiecesPerMonsterAndRefusesTapsWhileItSlides) {
    const Ref<PrizeCaveSceneV2> scene = open<PrizeCaveSceneV2>();
    ASSERT_TRUE(scene->opened);
    EXPECT_TRUE(scene->walking) << "the new cave's first monster comes in with a slide";
    EXPECT_TRUE(scene->blockTap());
    // The opening slide must be over first, since a tap during it is refused.
    client.advance(2);
    EXPECT_FALSE(scene->walking);
    EXPECT_EQ(scene->monsterTile, 3);
    // Set by hand, so that a single tap leads to the next monster without the hits needed to kill
    // this one.
    scene->go_to_next_monster = true;
    scene->onTap();
    client.advance(1);
    // The five background pieces are reused in a circle: a slide moves on by two, and a tile past
    // the last wraps round to the start.
    EXPECT_EQ(scene->monsterTile, 0) << "3 + 2 - 5";
    EXPECT_TRUE(scene->walking);
    EXPECT_TRUE(scene->blockTap());
    client.advance(1);
    EXPECT_FALSE(scene->walking);
    EXPECT_FALSE(scene->reverseCameraAngle) << "back to the normal view by the end of the slide";

    // Counts the pieces found, so that the loop can't pass by finding none. Each of the five names
    // must turn up once over all the layers.
    int lit = 0;
    for (int index = 0; index < scene->getZRObj()->getNumLayers(); ++index) {
        const Ref<scenegraph::Layer> layer = scene->getZRObj()->getLayer(index);
        for (int piece = 1; piece <= 5; ++piece) {
            const auto mesh =
                layer->getChildByName("ProvingGroundsBG" + std::to_string(piece)).as<scenegraph::MeshActor>();
            if (!mesh)
                continue;
            ++lit;
            // The light keeps a fixed distance of 500 in z from its piece, also after the slide
            // has moved the pieces.
            EXPECT_DOUBLE_EQ(mesh->lights().at(0)->position.z, mesh->getPosition().z - 500)
                << "its spotlight follows it";
        }
    }
    EXPECT_EQ(lit, 5);
}

} // namespace
} // namespace veldrane
