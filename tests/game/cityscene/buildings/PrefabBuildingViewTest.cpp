/*
 * Checks a building view that draws from a prefab and shows its states by moving driven keys,
 * either on the main prefab or on a child prefab hung from one of its nodes. The fixture writes
 * three small prefabs and a state mapping before a view asks for them. Prefabs arrive some frames
 * after setResource, so the tests cover both requests made before the arrival and changes made
 * after it.
 */
#include "game/cityscene/buildings/views/PrefabBuildingView.h"

#include "../../buildings/BuildingFixture.h"
#include "framework/scene/SpriteScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {
namespace {

class PrefabBuildingViewTest : public BuildingFixture {
protected:
    PrefabBuildingViewTest() {
        client.writeContent("tower.qdpf", R"({
            "root": {"children": [{"name": "roof"}, {"name": "buildingname"}, {"name": "Level", "position": [3, 4]}]},
            "drivenKeys": {"solid": {"range": [0, 100]}, "a": {"range": [0, 1]}, "b": {"range": [0, 1]},
                           "select_error": {"range": [0, 1]}}})");
        client.writeContent("flag.qdpf",
                            R"({"root": {}, "drivenKeys": {"a": {"range": [0, 1]}, "wave": {"range": [0, 1]}}})");
        client.writeContent("level.qdpf", R"({"root": {"children": [
            {"name": "left", "size": [1, 1]}, {"name": "right", "size": [1, 1]}, {"name": "arrow"}]}})");
        // Both states use flag.qdpf on the roof, which is what lets them share one child. The
        // second row names its key, wave; the first names none, so state a plays the key of its
        // own name.
        defineSheet("PrefabBuildingStateMapping", R"([
            {"id": 1, "state_name": "a", "prefab_file_name": "flag.qdpf", "parent_node": "roof"},
            {"id": 2, "state_name": "b", "prefab_file_name": "flag.qdpf", "parent_node": "roof", "driven_key": "wave"}])");
    }

    // Replaces the default view with one that has the given settings. Two frames let the prefab
    // arrive; keys() and onRoof() reach into its instance and must not be called before that.
    void load(PrefabBuildingViewVariant settings = {}) {
        view = make<PrefabBuildingView>(std::move(settings));
        view->setResource("tower.qdpf");
        client.frames(2);
    }
    scenegraph::PrefabComponent& keys() const { return *view->getInstance()->getPrefabComponent(); }
    const std::vector<Ref<scenegraph::Node>>& onRoof() const { return view->getNode("roof")->getChildren(); }

    Ref<PrefabBuildingView> view = make<PrefabBuildingView>();
};

TEST_F(PrefabBuildingViewTest, StatesWaitForThePrefabAndKeepTheirOrder) {
    view->addState("solid", false);
    view->addState("a", false);
    view->setResource("tower.qdpf");
    view->removeState("a");
    EXPECT_TRUE(view->getViewImpl()->getChildren().empty());
    client.frames(2);
    EXPECT_EQ(view->getViewImpl()->getChildren().size(), 1u);
    EXPECT_EQ(keys().getDrivenKeyTime("solid"), 100);
    EXPECT_EQ(keys().getDrivenKeyTime("a"), 0);

    // The offset follows the scale axis by axis: the Level node at (3, 4) gives (2 * 3, 3 * 4), or
    // (6, 12).
    view->setScale({2, 3, 1});
    EXPECT_EQ(view->getOverrideAttributesForState("Level")->offset, Vector3f(6, 12, 0));

    view->setResource("flag.qdpf");
    // The view is unloaded while its new prefab is still on the way. The frames that follow let
    // the late arrival meet an unloaded view.
    view->unload();
    client.frames(2);
}

TEST_F(PrefabBuildingViewTest, AHighlightIsStretchedToItsDuration) {
    load();
    EXPECT_FALSE(view->highlightOnce(0.5, false));
    EXPECT_TRUE(view->highlightOnce(0.5, true));
    // The key's range of one second is squeezed into 0.5, so a quarter of a second brings it to
    // 0.5. At normal speed it would stand at 0.25, outside the margin.
    client.advance(0.25);
    EXPECT_NEAR(*keys().getDrivenKeyTime("select_error"), 0.5, 0.1);
}

TEST_F(PrefabBuildingViewTest, QueuedKeysLeaveOnlyTheLastAtItsEnd) {
    load();
    bool done = false;
    // The unknown key is passed over without holding up the queue. The other two take a second
    // each, so the callback is still due at 1.5 seconds and has run by 2.5.
    view->queueDrivenKeys({"a", "missing", "b"}, [&] { done = true; });
    client.advance(1.5);
    EXPECT_FALSE(done);
    client.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(keys().getDrivenKeyTime("a"), 0);
    EXPECT_EQ(keys().getDrivenKeyTime("b"), 1);
}

TEST_F(PrefabBuildingViewTest, StatesShareAChildPrefabThatAOneShotTakesAway) {
    load({.USE_PLAY_DRIVEN_KEY = true, .USE_CHILD_STATE_PREFABS = true});
    view->addState("a", false);
    client.frames(2);
    view->addState("b", false);
    // State b is added before a goes, so the shared child is still needed and stays. Only the key
    // of a stops on it.
    view->removeState("a");
    ASSERT_EQ(onRoof().size(), 1u);
    EXPECT_FALSE(onRoof()[0]->getPrefabComponent()->isDrivenKeyPlaying("a"));
    EXPECT_TRUE(onRoof()[0]->getPrefabComponent()->isDrivenKeyPlaying("wave"));

    int calls = 0;
    view->playOneShot("a", [&] { ++calls; });
    client.advance(1.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onRoof().empty());
}

TEST_F(PrefabBuildingViewTest, TheLevelPrefabLoadsOnceAndShowsTheLastTwoDigits) {
    load({.IS_LEVEL_TEXT_IN_PREFAB = true,
          .LEVEL_NODE_PREFAB_PATH = {"roof"},
          .LEVEL_TEXT_PREFAB = "level.qdpf",
          .UPGRADE_ARROW_NAME = "arrow",
          .RIGHT_DIGIT_NAME = "right",
          .LEFT_DIGIT_NAME = "left",
          .GetLevelDigitImage = [](int digit) { return "building_level_" + std::to_string(digit) + ".svg"; }});
    const auto digit = [&](const char* name) {
        return view->getNode(name).as<scenegraph::SpriteNode>()->getSprite()->getTextureName();
    };
    // Both calls come before the level prefab has loaded. They must lead to one child, and the
    // later level, 6, is the one it shows.
    view->addLevelText(5);
    view->addLevelText(6);
    client.frames(5);
    EXPECT_EQ(onRoof().size(), 1u);
    EXPECT_EQ(digit("right"), "building_level_6.svg");
    EXPECT_FALSE(view->getNode("left")->isVisible());
    EXPECT_FALSE(view->getNode("arrow")->isVisible());

    view->addLevelText(123);
    EXPECT_EQ(digit("left"), "building_level_2.svg");
    EXPECT_EQ(digit("right"), "building_level_3.svg");
}

TEST_F(PrefabBuildingViewTest, TheNameTagGivesWayAndClosesWithTheView) {
    load();
    const auto scene = make<SpriteScene>("Test");
    const auto layer = make<scenegraph::Layer>();
    scene->addLayer(layer);
    layer->addChild(view->getViewImpl());
    SceneManager::GetInstance().addScene(scene);
    SceneManager::GetInstance().setActiveScene("Test");
    client.frames(2);

    const auto opacityAfter = [&](std::optional<RectF> blocking) {
        view->updateTagPosition(blocking);
        client.advance(0.3);
        return Value(screen.find("name")->GetProperty("opacity")).number();
    };
    view->setTag(*at(1));
    EXPECT_EQ(opacityAfter({}), 1);
    EXPECT_EQ(screen.text("name"), "Stronghold");
    EXPECT_EQ(opacityAfter(RectF(0, 0, 320, 568)), 0);
    EXPECT_EQ(opacityAfter({}), 1);
    view->hideTag(false);
    EXPECT_EQ(opacityAfter({}), 0);

    view->unload();
    client.frame();
    EXPECT_FALSE(screen.isOpen("v_city_building_tag.rml"));
}

} // namespace
} // namespace veldrane
