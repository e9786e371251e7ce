/*
 * Runs lessons on the world map and checks how a step's target key turns into a tile, a camera
 * position, a hand or an arrow, and a tap. A test first calls enter() to lay out a lesson's map,
 * then either asks the world scene directly or lets startWith() run a step whose action parameters
 * name the target. The tutorial manager, the scene manager and the world scene are shared
 * singletons, so the fixture holds the current lesson and cleans it up at the end. Calls that
 * advance the client between steps are part of the sequence: scene changes, camera arrivals and
 * step changes show up only after time or frames have passed.
 */
#include "game/hud/GameAppDelegate.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/PlainPlayer.h"
#include "support/WorldTaps.h"

#include <cmath>

namespace veldrane {
namespace {

using WorldMapLocation::Id;

/// A lesson on the world map, whose made-up player's city stands on tile 115 of chunk 5: the creature lesson's creature
/// stands on tile 101, the alliance lesson's first enemy city on tile 103.
class LessonTargetsTest : public testing::Test {
protected:
    // The player's data is synced before the application delegate and the managed scenes come up,
    // and the world scene is fetched last, once the default scene has had a little over a second
    // to show.
    LessonTargetsTest() {
        GameFlowController::getInstance().needShowCoppa = false;
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        world = WorldScene::GetInstance();
    }
    ~LessonTargetsTest() override {
        // The lesson is null when a test stops before enter() has taken one.
        if (lesson)
            lesson->cleanup();
    }

    /// The lesson lays itself out in the province of the player's city, so it is taken once the player is there.
    template <class Lesson> void enter() {
        // The field holds one lesson at a time. A test that enters a second one has to clean up
        // the first itself, because the destructor sees just the last one stored here.
        lesson = TutorialWorldController::GetInstance<Lesson>();
        WorldScene::Enter(lesson, lesson->getCurrentPlayerLocation());
        // Two seconds let the entry into the scene finish before a test looks up tiles on the map.
        client.advance(2);
    }

    // The first two parts are fixed at 1 and 5, so tile(103) is the same place as the written key
    // "1:5:103".
    static Id tile(int number) { return WorldMapLocation::IdFromParts(1, 5, number); }

    /// A first-time slice of that step and one after it, started and answered. The message stands low on the screen.
    bool startWith(Value step) {
        step.set("popup_pos", "8,72");
        TutorialManager& tutorial = TutorialManager::getInstance();
        tutorial.configure({{"completed", ""},
                            {"isFTE", 1},
                            {"slices", Value::list({tutorialSlice(101, 1, Value::list({step, tutorialStep(1002, 2)}),
                                                                  {{"is_fte", 1}})})}});
        client.advance(1);
        // The tutorial may already have started by itself during the second above, so it is
        // started by hand only if it has not. The false result lets the caller's ASSERT stop the
        // test.
        if (!tutorial.isActive() && !tutorial.startTutorial())
            return false;
        // The slice's start is a server request. It is answered here, and three frames let the
        // first step begin before the caller checks anything.
        client.server().next("tutorial/start_slice").answer();
        client.frames(3);
        return true;
    }

    /// How far the camera stands from the middle of that tile, in world units.
    double cameraOff(Id at) const {
        // Only x and y are compared. The camera's height above the map does not count as distance.
        const Vector3f centre = world->locationToWorld(at);
        const Vector3f camera = world->getCameraPosition();
        return std::hypot(camera.x - centre.x, camera.y - centre.y);
    }

    static int currentStepId() {
        const TutorialManager& tutorial = TutorialManager::getInstance();
        // Zero means that no step runs or that the step has no id. The steps used here are 1001
        // and 1002, so zero cannot be mistaken for one of them.
        return tutorial.currentStep ? tutorial.currentStep->step_id().value_or(0) : 0;
    }

    // Members are built in this order and destroyed in reverse, so the client exists before the
    // screen that takes it and outlives the lesson and world references below.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<TutorialWorldController> lesson;
    Ref<WorldScene> world;
};

TEST_F(LessonTargetsTest, AKeyNamesATileByItsNumberItsPlaceOrWhatStandsOnIt) {
    enter<PVE_FTUETutorialWorldController>();
    ASSERT_TRUE(world->getWorldTile(tile(101))) << "the lesson's creature is on the map";
    EXPECT_FALSE(world->getWorldTile(tile(101))->childNodes.empty()) << "and drawn, as a creature that fights";
    const Id creature = tile(101);
    const Id home = tile(115);
    // The distance from the player's city to the creature is the exact range at which the last two
    // keys of the table change their answer.
    const double apart =
        WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(creature), {1, 5, 115});
    // With no distance between the two tiles, the range keys below would prove nothing.
    ASSERT_GT(apart, 0);
    struct Case {
        Value key;
        // An empty value means that the key must find no tile.
        std::optional<Id> found;
    };
    // A bare number is a tile in the city's own chunk, "5:101" adds the chunk, and three parts
    // give the whole place, with spaces around it ignored. A full location id works as text or as
    // a number. Parts that are negative or not numeric find nothing.
    for (const Case& test : {
             // A type has to agree with what stands on the tile: 101 holds a creature, so asking
             // for a city there fails. For "any", the range is counted from the player's city and
             // includes its limit: the exact distance finds the creature, one less does not.
             Case{Value("101"), creature},
             Case{Value{{"target", "101"}, {"type", "creature"}}, creature},
             Case{Value{{"target", "101"}, {"type", "city"}}, std::nullopt},
             Case{Value{{"target", "101"}, {"type", "dragon"}}, std::nullopt},
             Case{Value("5:101"), creature},
             Case{Value(" 1:5:115 "), home},
             Case{Value("1:x:115"), std::nullopt},
             Case{Value("5:-101"), std::nullopt},
             Case{Value("-101"), std::nullopt},
             Case{Value("0"), std::nullopt},
             Case{Value("70000"), std::nullopt},
             Case{Value(std::to_string(creature)), creature},
             Case{Value(static_cast<double>(creature)), creature},
             Case{Value(7), std::nullopt},
             Case{Value(""), std::nullopt},
             Case{Value{{"target", "mapobj_pve_00003_1"}, {"type", "creature"}}, creature},
             Case{Value{{"target", "mapobj_pve_00003_1"}, {"type", "city"}}, std::nullopt},
             Case{Value{{"target", "any"}, {"type", "city"}}, home},
             Case{Value{{"target", "any"}, {"type", "creature"}, {"range", Value(apart).text()}}, creature},
             Case{Value{{"target", "any"}, {"type", "creature"}, {"range", Value(apart - 1).text()}}, std::nullopt},
         }) {
        SCOPED_TRACE(json::encode(test.key));
        EXPECT_EQ(world->findTarget(test.key), test.found);
        // The rectangle has to exist exactly when the tile does, so a caller may rely on either
        // answer.
        EXPECT_EQ(world->getTarget2DRect(test.key).has_value(), test.found.has_value());
    }
}

TEST_F(LessonTargetsTest, AForcedWorldClickCentresTheEnemyCityUnderTheHandAndATapOnItsShadeOpensItAndMovesOn) {
    enter<FTUETutorialWorldController>();
    // Leaving the world first means that the step itself has to bring the "Field" scene back.
    WorldScene::Exit();
    client.advance(0.5);
    // The parameters are the type, the target, the range and a flag that forces the switch to the
    // world. The range is left empty here and the flag is 1.
    Value pointAtCity = tutorialStep(1001, 1, "FTE_box.rml", "WorldSceneClick", "city,103,,1");
    pointAtCity.set("overlay_amount", 120);
    ASSERT_TRUE(startWith(pointAtCity));
    const TutorialManager& tutorial = TutorialManager::getInstance();

    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(currentStepId(), 1001) << "the step waits rather than skips";
    EXPECT_LT(cameraOff(tile(103)), 1.0) << "the camera stands over the city";
    ASSERT_TRUE(world->handPointer());
    const Vector3f hand = world->handPointer()->getPosition();
    EXPECT_DOUBLE_EQ(hand.x, world->locationToWorld(tile(103)).x);
    EXPECT_GT(hand.y, world->locationToWorld(tile(103)).y) << "the hand stands above the tile";

    // The shade's hole lies over the tile, which stands in the middle of the screen.
    const std::optional<RectF> rect = world->getTarget2DRect(Value("103"));
    ASSERT_TRUE(rect);
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    // The camera is centred on the city, so the middle of its rectangle must fall on the middle of
    // the window, within one pixel.
    EXPECT_NEAR(rect->left() + rect->size.w / 2, window.w / 2, 1);
    EXPECT_NEAR(rect->top() + rect->size.h / 2, window.h / 2, 1);
    ASSERT_TRUE(tutorial.presentation().currentPopupDoc);
    const Ref<rml::Element> shade = tutorial.presentation().currentPopupDoc->GetElementById("highlight_gradient");
    ASSERT_TRUE(shade);
    // The values are compared as text, so the shade's left edge must come from the very rectangle
    // that the world scene reports.
    EXPECT_EQ(shade->GetProperty("left"), fmt::format("{}px", rect->left()));
    client.advance(1);
    screen.shoot("lesson_city_target");

    screen.tap("highlight_gradient");
    // The step changes some frames after the tap, not within it.
    client.frames(3);
    EXPECT_TRUE(WorldRadialMenu::IsMenuOpen()) << "the city answers the tap as it would the player's";
    EXPECT_FALSE(world->handPointer());
    EXPECT_EQ(currentStepId(), 1002);
}

TEST_F(LessonTargetsTest, AStepWithAnArrowOfItsOwnPointsItAtTheTileInPlaceOfTheHand) {
    enter<FTUETutorialWorldController>();
    // For this action the target comes first and the name of the scene second.
    Value pointAtCity = tutorialStep(1001, 1, "FTE_box.rml", "waitForSceneClick", "1:5:103,Field");
    pointAtCity.set("arrow_pos", "top,8");
    pointAtCity.set("arrow_dimm", "10,0");
    ASSERT_TRUE(startWith(pointAtCity));
    client.advance(1);
    const TutorialManager& tutorial = TutorialManager::getInstance();

    EXPECT_EQ(currentStepId(), 1001);
    EXPECT_LT(cameraOff(tile(103)), 1.0);
    EXPECT_FALSE(world->handPointer()) << "one pointer at a time";
    const std::optional<RectF> rect = world->getTarget2DRect(Value("1:5:103"));
    ASSERT_TRUE(rect);
    ASSERT_TRUE(screen.isVisible("arrow"));
    const RectF arrow = tutorial.presentation().currentPopupDoc->GetElementById("arrow")->GetRenderedBounds();
    EXPECT_NEAR(arrow.left() + arrow.size.w / 2, rect->left() + rect->size.w / 2, 2) << "over the tile's middle";
    // Screen y grows downwards, so an arrow above the tile has its bottom at or before the tile's
    // top. One pixel of slack is allowed.
    EXPECT_LE(arrow.bottom(), rect->top() + 1) << "above the tile";
    screen.shoot("lesson_city_arrow");
}

TEST_F(LessonTargetsTest, ATapOnTheHighlightedTileItselfEndsTheHighlightAndTellsTheWaitingStepOnce) {
    enter<FTUETutorialWorldController>();
    // The three counters keep apart the highlight's own click callback, its arrival callback and
    // the callback given to the tutorial manager.
    int clicked = 0;
    int arrived = 0;
    int heard = 0;
    // The manager's target is set before the highlight starts, so that one tap on the tile reports
    // to both listeners.
    TutorialManager::getInstance().setSceneTarget(world, Value("103"), [&heard] { ++heard; });
    ASSERT_TRUE(world->highlightTarget(Value("103"), [&clicked] { ++clicked; }, 0, false, [&arrived] { ++arrived; }));
    EXPECT_EQ(arrived, 0) << "not within the call";
    client.frame();
    EXPECT_EQ(arrived, 1);
    ASSERT_TRUE(world->handPointer());

    const Ref<WorldMapTile> other = world->getWorldTile(tile(115));
    ASSERT_TRUE(other);
    tapTile(client, *other);
    // The tap on the player's own city may have opened a menu. It is closed at once so that the
    // next tap reaches the map.
    WorldRadialMenu::CloseMenu({}, true);
    client.advance(0.5);
    EXPECT_EQ(clicked, 0) << "another tile leaves the highlight";
    EXPECT_FALSE(world->handPointer()) << "any touch takes the hand away, though the highlight stays";

    const Ref<WorldMapTile> enemy = world->getWorldTile(tile(103));
    ASSERT_TRUE(enemy);
    tapTile(client, *enemy);
    EXPECT_TRUE(WorldRadialMenu::IsMenuOpen()) << "the tile does what a tap on it does";
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(world->handPointer());
    WorldRadialMenu::CloseMenu({}, true);
    client.advance(0.5);
    // A second tap on the same tile must leave both counters at 1, since the callbacks are spent
    // by the first.
    tapTile(client, *enemy);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(heard, 1);

    EXPECT_FALSE(world->highlightTarget(Value("nothing_here"), {}, 0, false, {}));
    EXPECT_FALSE(world->clickTarget(Value("1:900:5"))) << "a tile that the map does not hold cannot be tapped";
}

TEST_F(LessonTargetsTest, WhatATapOpenedOnOneLessonsMapIsGoneOnceTheNextLessonsMapShows) {
    enter<FTUETutorialWorldController>();
    const Ref<WorldMapTile> enemy = world->getWorldTile(tile(103));
    ASSERT_TRUE(enemy);
    // The documents open before any tap are the baseline. The checks below compare the whole list,
    // so a leftover popup or a missing document would both fail.
    const std::vector<std::string> before = screen.documents();
    const Ref<WorldMapTile> empty = world->getWorldTile(tile(1));
    ASSERT_TRUE(empty);
    tapTile(client, *empty);
    client.advance(1);
    ASSERT_GT(screen.documents().size(), before.size()) << "empty land answers with its popup";
    tapTile(client, *enemy);
    client.advance(1);
    ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());

    // The first lesson is cleaned up before enter() replaces the reference to it.
    lesson->cleanup();
    enter<PVE_FTUETutorialWorldController>();
    EXPECT_FALSE(WorldRadialMenu::IsMenuOpen()) << "its tile belongs to a map that is gone";
    EXPECT_EQ(screen.documents(), before) << "so does the popup";

    // Within one lesson's map, a popup gives way to what the lesson points at.
    const Ref<WorldMapTile> land = world->getWorldTile(tile(1));
    ASSERT_TRUE(land);
    tapTile(client, *land);
    client.advance(1);
    ASSERT_GT(screen.documents().size(), before.size());
    // The highlight alone has to close the popup, as nothing here dismisses it by hand.
    ASSERT_TRUE(world->highlightTarget(Value("101"), {}, 0, false, {}));
    client.advance(1);
    EXPECT_EQ(screen.documents(), before);
    // The highlight is taken back with the same key that started it, since no tap ends it here.
    world->cancelTargetHighlight(Value("101"));
}

} // namespace
} // namespace veldrane
