/*
 * Calls the automation driver by command name, as a test script would, and compares its text
 * answers with the state of the tutorial, the world map and the page. The fixture starts from the
 * default scene; tests about the map first tap nav_scene and wait for the world. Answers are
 * strings throughout, with nil standing for no value.
 */
#include "game/devtools/automation/TestDriver.h"
#include "framework/scene/SceneManager.h"
#include "game/hud/GameAppDelegate.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/model/WorldMapLocation.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

class TestDriverTest : public testing::Test {
protected:
    TestDriverTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // A call that gives no result becomes a question mark, which stays distinct from the answer
    // nil.
    static std::string call(const std::string& name) { return TestDriver::Call(name, Value::list()).value_or("?"); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(TestDriverTest, TheTutorialQueueIsCountedAsItStands) {
    TutorialManager& tutorial = TutorialManager::GetInstance();
    // The manager is a shared instance, so the queue is emptied before counting and again at the
    // end.
    tutorial.queuedSlices.clear();
    EXPECT_EQ(call("getTutorialSlicesAmountLeft"), "0");
    tutorial.queuedSlices.push_back({.index = 1});
    tutorial.queuedSlices.push_back({.index = 2});
    EXPECT_EQ(call("getTutorialSlicesAmountLeft"), "2");
    tutorial.queuedSlices.clear();
}

TEST_F(TestDriverTest, TheChunkIsWhereTheWorldMapLooks) {
    screen.tap("nav_scene");
    client.advance(2);
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world);
    world->moveMapToTile(1, 9, 136);
    // The chunk comes first and the province second: province 1, chunk 9 is answered as 9x1. The
    // tile, 136, plays no part in it.
    EXPECT_EQ(call("getMyChunkID"), "9x1");
    world->moveMapToTile(1, 4, 20);
    EXPECT_EQ(call("getMyChunkID"), "4x1");

    // The driver walks the map through the shown tiles, in the order of their places.
    client.advance(1);
    std::vector<WorldMapLocation::Id> shown;
    for (const auto& [id, tile] : world->getWorldTiles())
        shown.push_back(id);
    ASSERT_GE(shown.size(), 2u);
    std::ranges::sort(shown);
    EXPECT_EQ(call("getWorldTiles"), "true");
    // The walk ends on the last but one of the sorted ids: of three shown tiles it would be the
    // middle one. That is why at least two are asserted above.
    const LocationParts expected = WorldMapLocation::PartsFromId(shown[shown.size() - 2]);
    EXPECT_EQ(world->location, (TileLocation{expected.province_id, expected.chunk_id, expected.tile_id}));
}

TEST_F(TestDriverTest, TheMarchTimeIsTheLessonWorldsWhileOneIsShown) {
    EXPECT_EQ(call("getFakeMarchTime"), "nil");
    screen.tap("nav_scene");
    client.advance(2);
    EXPECT_EQ(call("getFakeMarchTime"), "nil") << "the live world has no fixed march time";

    const auto lesson = TutorialWorldController::GetInstance<PVE_FTUETutorialWorldController>();
    WorldScene::Enter(lesson, lesson->getCurrentPlayerLocation());
    client.advance(2);
    // The number comes as text with six decimals, so it is compared as a string.
    EXPECT_EQ(call("getFakeMarchTime"), "2.000000");
    // The test made the lesson world current, so it also cleans it up.
    lesson->cleanup();
}

TEST_F(TestDriverTest, TheNextTutorialTapIsOnTheElementThatTheHighlightStandsOn) {
    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='go' aid='go_button' style='position: absolute; left: 40px; top: 60px; width: 100px; height: 20px;'>"
        "go</div>",
        {}, "watched_page.rml");
    ASSERT_TRUE(page);
    client.frame();
    // The driver finds the element by its aid, go_button, while the highlight further down names
    // its id, go. Equal answers show that both lead to the same spot.
    const std::string there = TestDriver::Call("getElementCoordsForOnClick", Value::list({"go_button"})).value_or("?");
    ASSERT_NE(there, "nil");
    const std::string before = call("getTutorialElemToClickOn");
    // The answer without a highlight is kept, because Reset has to bring back exactly this one.
    EXPECT_NE(before, there) << "nothing is highlighted yet";

    ASSERT_EQ(
        TutorialHighlighter::SetupHighlightAndArrow(page, nullptr, TutorialHighlighter::TargetRef{"go", "", true}),
        std::nullopt);
    EXPECT_EQ(call("getTutorialElemToClickOn"), there);

    TutorialHighlighter::Reset();
    EXPECT_EQ(call("getTutorialElemToClickOn"), before) << "the step has ended";
}

} // namespace
} // namespace veldrane
