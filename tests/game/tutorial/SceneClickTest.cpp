/*
 * Checks the life of a step that waits for a click on a target in a scene: the wait for the scene,
 * the highlight, the camera's arrival, the tap and the move to the next step. The field scene
 * records the keys it is asked to highlight, click and cancel, and a test steers it by changing
 * its ready, clickable and rect members. After startWith() has begun the slice, a test calls the
 * stored arrive callback itself to report that the camera is there, and then taps. The step id
 * tells the outcome: 1001 still waits, 1002 has moved on.
 */
#include "base/Json.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/slices/TutorialStep.h"

namespace veldrane {
namespace {

class SceneClickTest : public TutorialTest {
protected:
    // The scene is registered before any step runs, so that a step can switch to it by the name
    // "Field". The member below is already built when this body runs.
    SceneClickTest() { SceneManager::GetInstance().addScene(field); }

    // The step under test is followed by a plain one, so a skipped or finished step shows as 1002.
    // The helper returns void because ASSERT_TRUE leaves its function with a plain return.
    void startWith(const char* action, const char* params) {
        tutorial().configure(
            {{"completed", ""},
             {"isFTE", 1},
             {"slices",
              Value::list({tutorialSlice(
                  101, 1, Value::list({tutorialStep(1001, 1, "FTE_box.rml", action, params), tutorialStep(1002, 2)}),
                  {{"is_fte", 1}})})}});
        ASSERT_TRUE(startAfterTheSceneHold());
        answerStart();
    }

    static int currentStepId() { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; }

    Ref<TargetScene> field = make<TargetScene>("Field");
};

TEST_F(SceneClickTest, AForcedWorldClickWaitsForTheSceneAndItsTapMovesTheSliceOnAFrameLater) {
    // This is set before the start, so that the step finds the scene not ready on its first look.
    field->ready = false;
    startWith("WorldSceneClick", "tile,42,3,1,ignored");
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_TRUE(field->highlighted.empty()) << "nothing is shown before the scene is ready";
    client.advance(0.5);
    field->ready = true;
    // The wait looks at the scene again by itself: within 0.3 seconds of its becoming ready, the
    // highlight is asked for.
    client.advance(0.3);
    ASSERT_EQ(field->highlighted.size(), 1u);
    // The key is built from the first three parameters, with the range kept as text. The force
    // flag and the surplus fifth parameter do not reach the scene.
    EXPECT_EQ(field->highlighted[0], R"({"target":"42","type":"tile","range":"3"})");
    ASSERT_TRUE(field->arrive);
    field->arrive();
    ASSERT_TRUE(tutorial().watcher().target);
    EXPECT_TRUE(tutorial().watcher().target->isSceneTarget());

    tutorial().simulateClick();
    // The click and the cancel must carry the very key that was highlighted, or the scene could
    // not match them.
    EXPECT_EQ(field->clicked, field->highlighted);
    EXPECT_EQ(field->cancelled, field->highlighted);
    EXPECT_EQ(currentStepId(), 1001) << "not within the tap";
    client.frame();
    client.frame();
    EXPECT_EQ(currentStepId(), 1002);
}

TEST_F(SceneClickTest, AClickInAPlainSceneWaitsInTheActiveOneAndAWorldClickWithoutItsTargetIsSkipped) {
    struct Case {
        const char* action;
        const char* params;
        const char* scene;
        int stepAfter;
    };
    // "7" without a scene name stays in the City and ends at 1002, while "7,Field" switches and
    // waits at 1001. "tile,,3" has no target and "tile,42,3,0" does not force the switch, so both
    // stay in the City and pass to 1002.
    for (const Case& test :
         {Case{"waitForSceneClick", "7", "City", 1002}, Case{"WorldSceneClick", "tile,,3", "City", 1002},
          Case{"waitForSceneClick", "7,Field", "Field", 1001}, Case{"WorldSceneClick", "tile,42,3,0", "City", 1002}}) {
        SCOPED_TRACE(std::string(test.action) + " " + test.params);
        // The rounds share one tutorial manager, so the scene, the manager's data and the
        // first-time flag are set afresh before each start.
        SceneManager::GetInstance().setActiveScene(city);
        tutorial().resetData();
        tutorial().setFTE(1);
        startWith(test.action, test.params);
        EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), test.scene);
        EXPECT_EQ(currentStepId(), test.stepAfter);
        // This ends whatever slice the round left running, so that the next configure() begins
        // with none.
        tutorial().skipTutorial(true);
        client.advance(1);
    }
    // Of the four rounds, just the one that reached the field asks for a highlight. The key is a
    // plain JSON string, hence the inner quotes.
    EXPECT_EQ(field->highlighted, (std::vector<std::string>{R"("7")"}));
}

TEST_F(SceneClickTest, ATargetWithoutARectangleStillTakesTheOverlayAndOneThatCannotBeTappedEndsTheSlice) {
    startWith("waitForSceneClick", "7,Field");
    field->clickable = false;
    field->rect.reset();
    // Verbose output is switched on before the arrival whose message is checked next.
    TutorialManager::SetVerbose(true);
    field->arrive();
    EXPECT_TRUE(client.logged("no screen rect to highlight target \"7\""));
    client.expectLog("Cannot find highlighted target to click 7");
    tutorial().simulateClick();
    // A refused click ends the whole slice and does not pass to step 1002.
    EXPECT_FALSE(tutorial().isActive());
}

TEST_F(SceneClickTest, ATapAnywhereForASceneTargetTapsItOnceAndMovesOnOneStep) {
    Value first = tutorialStep(1001, 1, "FTE_box.rml", "waitForSceneClick", "7,Field");
    first.set("full_screen_clickable"_k, 1);
    // The third step is there to catch a tap that counts twice: it would show as 1003.
    tutorial().configure(
        {{"completed", ""},
         {"isFTE", 1},
         {"slices",
          Value::list({tutorialSlice(101, 1, Value::list({first, tutorialStep(1002, 2), tutorialStep(1003, 3)}),
                                     {{"is_fte", 1}})})}});
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    field->rect = RectF(10, 10, 40, 30);
    ASSERT_TRUE(field->arrive);
    field->arrive();
    screen.tap("highlight_gradient");
    client.frames(3);
    EXPECT_EQ(field->clicked.size(), 1u) << "the message listens for the target's tap once the camera is there";
    EXPECT_EQ(currentStepId(), 1002);
}

TEST_F(SceneClickTest, TheShadeLiesOverAPlotThatTheSceneShowsAndAPlotOffTheScreenLeavesItWithAWarning) {
    startWith("waitForSceneClick", "7,Field");
    ASSERT_TRUE(tutorial().presentation().currentPopupDoc);
    const Ref<rml::Element> shade = tutorial().presentation().currentPopupDoc->GetElementById("highlight_gradient");
    tutorial().setOverlayOnTile(7);
    EXPECT_EQ(shade->GetProperty("left"), "100px");
    EXPECT_EQ(shade->GetProperty("top"), "200px");
    EXPECT_EQ(shade->GetProperty("width"), "50px");

    // Without a rectangle the shade has no place to go, so it keeps the left edge it got from plot
    // 7.
    field->rect.reset();
    tutorial().setOverlayOnTile(8);
    EXPECT_TRUE(screen.isOpen("ok_popup.rml")) << "the player hears why the shade stays";
    EXPECT_EQ(shade->GetProperty("left"), "100px");
    EXPECT_TRUE(client.logged("building slot 8 is not on the screen"));
}

TEST_F(SceneClickTest, ASceneThatNeverGetsReadyEndsTheSliceWithAnErrorAfterSixteenSeconds) {
    field->ready = false;
    client.expectLog("Cannot find target 7 in current scene");
    startWith("waitForSceneClick", "7,Field");
    // The two waits bracket the limit: the slice is still active after 15 seconds and over after
    // 17.
    client.advance(15);
    EXPECT_TRUE(tutorial().isActive());
    client.advance(2);
    EXPECT_FALSE(tutorial().isActive());
}

} // namespace
} // namespace veldrane
