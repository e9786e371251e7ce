/*
 * Loads small JSON prefabs through a test client and checks camera placement, scene names, the
 * nodes present and the callbacks that ran. The fixture writes both prefabs and makes the image
 * element that the prefab scenes are created for. Loading goes on only while the client runs
 * frames or advances time, so the loading tests act, let the client run and then look.
 */
#include "SceneTestFixture.h"
#include "framework/scene/rtt/PrefabRTTScene.h"
#include "framework/scene/rtt/RttScene.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {
namespace {

class RenderToTextureTest : public SceneTestFixture {
protected:
    RenderToTextureTest() {
        scenegraph::Assets::GetInstance().setPlaceholdersEnabled(false);
        for (const char* file : {"statue.qdpf", "world_statue.qdpf"}) {
            client.writeContent(file, R"({"root": {"children": [{"name": "cameraPos", "position": [0, 0, 9]},
                                                                {"name": "targetPos"}]}})");
        }
        const auto document = manager().getUIContext()->LoadDocumentFromMemory("<rml><body><img/></body></rml>");
        image = document->GetFirstChild();
    }

    Ref<rml::Element> image;
};

TEST_F(RenderToTextureTest, ChoosesTheFirstCameraThatIsAskedFor) {
    const Vector3f diagonal = Vector3f(-1, -1, -1).normalize();
    struct Case {
        Value options;
        Vector3f position;
        Vector3f forward;
    };
    // A numeric distance moves the camera back from the origin against its forward vector: 1524
    // along the diagonal is about 880 on each axis. The offset case adds 600 to z, so 3 becomes
    // 603. In the fourth case use_manual_cam does not decide, and the camera stands where "far"
    // puts it. In the last, looking from (0, 0, 9) at the origin gives (0, 0, -1).
    const Case cases[] = {
        {{{"mesh", "statue.qdpf"}, {"camera_distance", "far"}}, {300, 300, 300}, diagonal},
        {{{"mesh", "statue.qdpf"}, {"camera_distance", 1524}}, diagonal * -1524, diagonal},
        {{{"mesh", "world_statue.qdpf"}, {"world_cam_offset", Value::list({1, 2, 3})}}, {1, 2, 603}, {0, 0, -1}},
        {{{"mesh", "world_statue.qdpf"}, {"use_manual_cam", true}, {"width", 100}}, {300, 300, 300}, diagonal},
        {{{"mesh", "statue.qdpf"}, {"use_manual_cam", true}}, {0, 0, 0}, {0, 0, -1}},
        {{{"mesh", "statue.qdpf"}, {"camera_pos_node", true}, {"target_pos_node", true}}, {0, 0, 9}, {0, 0, -1}},
    };
    for (const Case& test : cases) {
        const auto scene = PrefabRTTScene::createInstance(image, PrefabRTTOptions::From(test.options));
        client.frames(3);
        EXPECT_EQ(scene->pfInstance->getScene(), scene->getZRObj());
        EXPECT_LT((scene->getCamera()->getPosition() - test.position).getLength(), 1e-6) << scene->getName();
        EXPECT_LT((scene->getCamera()->getForward() - test.forward).getLength(), 1e-6) << scene->getName();
    }
}

TEST_F(RenderToTextureTest, APrefixFindsTheSameSceneAgain) {
    const PrefabRTTOptions options{.mesh = "statue.qdpf", .useSceneNamePrefix = "hall_"};
    const auto scene = PrefabRTTScene::createInstance(image, options);
    EXPECT_EQ(PrefabRTTScene::createInstance(image, options), scene);
    // This is the third call but only the second scene: a call that finds an existing scene uses
    // up a number too.
    EXPECT_EQ(PrefabRTTScene::createInstance(image, {})->getName(), "prefabrtt3");
    PrefabRTTScene::removeInstance("hall_statue.qdpf");
    EXPECT_FALSE(manager().getScene(scene->getName()));
}

TEST_F(RenderToTextureTest, AnUnloadCancelsTheLoadAndEndsTheScene) {
    const auto scene = PrefabRTTScene::createInstance(image, {.mesh = "statue.qdpf"});
    scene->load();
    scene->unload();
    client.expectLog("Failed to find asset for scene prefabrtt1");
    client.frames(3);
    EXPECT_EQ(scene->getZRObj()->getNumLayers(), 0);
    EXPECT_FALSE(scene->pfInstance);
}

TEST_F(RenderToTextureTest, AStageLoadsItsEnvironmentFirstAndKeepsIt) {
    const auto note = [this](const char* line) { return [this, line](auto) { journal.push_back(line); }; };
    const auto stage = addScene<RttScene>("statue.qdpf", note("environment"));
    EXPECT_EQ(stage->getName(), "statue-1");
    stage->load();
    client.allowLog("missing.qdpf");
    stage->addPrefab("missing.qdpf", note("missing"));
    stage->addPrefab("world_statue.qdpf", note("guest"));
    EXPECT_FALSE(stage->getNode("targetPos"));

    client.advance(0.2);
    // The missing prefab leaves no line, and it does not hold up the guest added after it.
    EXPECT_EQ(takeJournal(), (Lines{"environment", "guest"}));
    EXPECT_TRUE(client.logged("could not set camera driven key: camera"));
    stage->removeAllPrefabs();
    EXPECT_EQ(stage->getZRObj()->getLayer(0)->getChildren().size(), 1U);
    // Both prefabs have a targetPos; with the guest removed, the one found must be the
    // environment's.
    EXPECT_EQ(stage->getNode("targetPos")->getScene(), stage->getZRObj());

    stage->addPrefab("statue.qdpf", note("late"));
    // Drops the prefab that is still waiting, so "late" is not written even after the stage has
    // loaded again.
    stage->unload();
    stage->load();
    client.advance(0.2);
    EXPECT_EQ(takeJournal(), Lines{"environment"});
}

} // namespace
} // namespace veldrane
