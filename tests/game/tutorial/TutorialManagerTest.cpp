/*
 * Plays whole tutorials against a scripted server and a real screen, checking what the player
 * sees, what the server is told and what state the manager is left in. Most tests follow one path:
 * configure the manager with slices, wait out the hold after the scene begins, answer the slice's
 * start request, then close the popup and run a frame so that the step advances. Ends are told
 * apart by the flags of the last completed_slice report: 0 for a slice played through, 2 for one
 * cut off by the background, 3 for a missing step and 5 for a start that got no answer. Managers
 * reached through getInstance are shared, so each test configures the tutorial before it plays
 * one.
 */
#include "framework/diagnostics/UserActions.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/tutorial/TutorialActionHandler.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/TutorialFrame.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/devtools/AutomationServer.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"
#include "support/Records.h"

#include <cmath>
#include <functional>
#include <vector>

namespace veldrane {
namespace {

using ErrorCode = TutorialManager::ErrorCode;

// Two first-time slices of types 1 and 3. The first lists step number 2 ahead of number 1, so a
// manager that played steps in the order sent would open 1002 first and be caught.
Value twoSliceSequence() {
    return Value::list({
        tutorialSlice(101, 1, Value::list({tutorialStep(1002, 2), tutorialStep(1001, 1)}), {{"is_fte", 1}}),
        tutorialSlice(103, 3, Value::list({tutorialStep(1003, 1)}), {{"is_fte", 1}}),
    });
}

// A first-time configuration. The completed text is a hexadecimal number whose bit n stands for
// slice type n, and the empty default leaves no type done.
Value configuration(Value slices, const char* completed = "") {
    return {{"completed", completed}, {"isFTE", 1}, {"eventSlice", 103}, {"sequence_id", 7}, {"slices", slices}};
}

TEST_F(TutorialTest, TheCompletionBitsComeFromTheirHexadecimalTextAndBadTextCompletesNothing) {
    tutorial().configure(configuration(Value::list(), "30"));
    // Hexadecimal 30 is binary 110000, so bits 4 and 5 are set and no other type below 16 is done.
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(tutorial().isSliceCompletedByType(type), type == 4 || type == 5) << type;
    // One bad digit voids the text, and the bits of the earlier configuration go with it: type 4,
    // done a moment ago, no longer is.
    tutorial().configure(configuration(Value::list(), "3g"));
    EXPECT_FALSE(tutorial().isSliceCompletedByType(4));
    // A slice without a valid type has no bit to look up and reads as not completed.
    EXPECT_FALSE(tutorial().isSliceCompletedByType(std::nullopt));
}

TEST_F(TutorialTest, AFirstTimeSequenceReportsInOrderAndEndsWithEndingThenEndedAFifthOfASecondLater) {
    listenToNotifications();
    // The text marks neither type 1 nor type 3, so both slices are queued, and their bits found
    // set at the end can only come from playing them.
    tutorial().configure(configuration(twoSliceSequence(), "0100"));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(screen.isOpen("FTE_box.rml"));
    EXPECT_EQ(tutorial().currentStep->step_id(), 1001) << "the steps go by their numbers, not as sent";

    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    EXPECT_EQ(tutorial().currentStep->step_id(), 1002);
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    // The frame before this ended the first slice and began the second, which sends a start
    // request of its own and needs its own answer.
    answerStart();
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();

    // Each step gives set_step_index then completed_step, and each slice closes with its type
    // ahead of itself. That makes seven reports for the two-step slice and five for the one-step
    // slice; completed_fte and completed_tutorial follow once, after the queue has run dry.
    const std::vector<std::string> expected = {
        "start_slice",    "set_step_index",          "completed_step",          "set_step_index",
        "completed_step", "completed_slice_by_type", "completed_slice",         "start_slice",
        "set_step_index", "completed_step",          "completed_slice_by_type", "completed_slice",
        "completed_fte",  "completed_tutorial"};
    EXPECT_EQ(reports(), expected);
    // The index starts over with each slice: the second slice's single step is 1, where a count
    // running through the sequence would have reached 3.
    EXPECT_EQ(client.server().last("tutorial/set_step_index").params["step_idx"].integer(), 1);
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 0);
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_FALSE(tutorial().isActiveFTE());
    EXPECT_TRUE(tutorial().isSliceCompletedByType(1));
    EXPECT_TRUE(tutorial().isSliceCompletedByType(3));

    // The Ended notice trails Ending by a fifth of a second, so time must pass before all three
    // can be counted.
    client.advance(0.5);
    // The next queued slice goes on from the first without a notice of its own.
    ASSERT_EQ(notifications.size(), 3u);
    EXPECT_EQ(notifications[0].first, "NotificationTutorialStarted");
    EXPECT_EQ(notifications[1].first, "NotificationTutorialEnding");
    EXPECT_EQ(notifications[2].first, "NotificationTutorialEnded");
    EXPECT_NEAR(notifications[2].second - notifications[1].second, 0.2, 0.05);
}

TEST_F(TutorialTest, AReportThatTheServerRefusesIsToldToThePlayerAsForAnyRequest) {
    tutorial().configure(
        configuration(Value::list({tutorialSlice(103, 3, Value::list({tutorialStep(1003, 1)}), {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    ASSERT_FALSE(tutorial().isActive());
    // The tutorial is already inactive when this refusal arrives, so the error popup can't depend
    // on a slice still being current.
    client.server().next("tutorial/completed_tutorial").fail("server_error");
    client.frame();
    EXPECT_TRUE(Popup::GetPopup(CommonPopups::kErrorPopup));
}

TEST_F(TutorialTest, TheServerSetsFirstTimeModeAndAPlayerWithoutATutorialIsNoNewPlayer) {
    tutorial().configure(configuration(twoSliceSequence()));
    EXPECT_TRUE(tutorial().isActiveFTE());
    // The configuration before this one turned first-time mode on, so this one has to clear it and
    // not merely leave it alone.
    tutorial().configure({{"no_tutorial", true}});
    EXPECT_FALSE(tutorial().isActiveFTE()) << "it would keep the flow and the quick triggers for good";

    tutorial().kTutorialGlobals.FTE_OVERRIDE = true;
    Value slices = twoSliceSequence();
    Value quiet = configuration(slices);
    // The slices stay queued while the server's own flag is off, which leaves the override as the
    // reason for first-time mode.
    quiet.set("isFTE"_k, 0);
    tutorial().configure(quiet);
    EXPECT_TRUE(tutorial().isActiveFTE()) << "the override keeps first-time mode while slices are queued";
}

TEST_F(TutorialTest, ABonusThatChangesChecksTheConditionsAtOnceInASceneThatDoesNotPoll) {
    tutorial().configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
    // Outside first-time mode a slice waits for its trigger. This one holds in the city from the
    // start, so what the test measures is when the condition gets looked at.
    tutorial().addSlice(
        tutorialSlice(201, 20, Value::list({tutorialStep(2001, 1)}), {{"trigger", {{"lua", "scene == 'City'"}}}}));
    // Without an interval the frames don't poll. Five seconds is well past the half-second hold,
    // so a slice still idle after it shows that nothing but the synced record starts it.
    tutorial().frame().periodic_update_interval.reset();
    client.advance(5);
    ASSERT_FALSE(tutorial().isActive());
    syncRecord("empirebonus", "1", {{"gate", 1}});
    EXPECT_TRUE(tutorial().isActive());
    EXPECT_EQ(tutorial().currentSlice->slice_id(), 201);
}

TEST_F(TutorialTest, ACompletedTypeIsNotQueuedAndTwoSlicesOfOneTypeQueueOnce) {
    // Hexadecimal 02 sets bit 1, so slice 3 of type 1 is dropped as done. Slices 1 and 2 share
    // type 2 and leave one entry between them.
    tutorial().configure(configuration(Value::list({
                                           tutorialSlice(1, 2, Value::list({tutorialStep(1, 1)}), {{"is_fte", 1}}),
                                           tutorialSlice(2, 2, Value::list({tutorialStep(2, 1)}), {{"is_fte", 1}}),
                                           tutorialSlice(3, 1, Value::list({tutorialStep(3, 1)}), {{"is_fte", 1}}),
                                       }),
                                       "02"));
    ASSERT_EQ(tutorial().queuedSlices.size(), 1u);
    EXPECT_EQ(tutorial().queuedSlices[0].slice_type, 2);
    EXPECT_EQ(tutorial().queuedSlices[0].index, 0);
}

TEST_F(TutorialTest, AStepCountAboveTheStepsSentEndsTheSliceWithAnErrorAndNoStepsEndItAtOnce) {
    client.expectLog("TUTORIAL: Slice slice 101 has no step 2");
    // The extra fields are set last, so this numSteps of 2 replaces the 1 that the fixture
    // counted. Closing the only step then makes the slice look for a second that was never sent.
    Value slice = tutorialSlice(101, 1, Value::list({tutorialStep(1001, 1)}), {{"is_fte", 1}, {"numSteps", 2}});
    tutorial().configure(configuration(Value::list({slice})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    EXPECT_FALSE(tutorial().isActive());
    // Flag 3 marks the missing step. The slice is still reported as ended, unlike one whose start
    // was refused.
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 3);
    EXPECT_TRUE(screen.isOpen("FTE_ilvara_show.rml")) << "the advisor tells of the error";
    callScript(screen.document("FTE_ilvara_show.rml"), "close");
    client.frame();
    EXPECT_FALSE(tutorial().isShowingErrorPopup());

    // A slice without steps is neither left current nor told of: it has not been played.
    const std::vector<std::string> before = reports();
    // The fixture derives numSteps from the list, so it is 0 here and agrees with the steps: this
    // is an empty slice, not a broken one, and it raises no error popup or log line.
    tutorial().configure(configuration(Value::list({tutorialSlice(5, 6, Value::list(), {{"is_fte", 1}})})));
    startAfterTheSceneHold();
    client.frame();
    EXPECT_FALSE(tutorial().isActive()) << "a slice without steps is not left current";
    EXPECT_FALSE(tutorial().isSliceCompletedByType(6));
    EXPECT_EQ(reports(), before) << "a slice without steps told of";
    EXPECT_FALSE(client.logged("has no steps"));
}

// The error popup holds lessons back while it shows. Each case closes it by a route other than its
// own close script, and the manager must notice that it has gone, or isShowingErrorPopup would
// stay true and no lesson would start.
TEST_F(TutorialTest, TheErrorClosedWithTheOtherPopupsNoLongerHoldsTheLessonsBack) {
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"all popups closed", [] { Popup::CloseAll(); }},
        {"the interface collapsed", [] { tutorial().collapseInterface(); }},
        {"the Back button", [] { Popup::BackButtonPressed(); }},
    };
    int id = 10;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        // The id doubles as the slice type: 11, 12 and 13 for the broken slices, 31, 32 and 33 for
        // the lessons after them. No round can find its type completed by another.
        ++id;
        client.expectLog("TUTORIAL: Slice slice " + std::to_string(id) + " has no step 2");
        Value broken = tutorialSlice(id, id, Value::list({tutorialStep(id * 10, 1)}), {{"is_fte", 1}, {"numSteps", 2}});
        tutorial().configure(configuration(Value::list({broken})));
        ASSERT_TRUE(startAfterTheSceneHold());
        answerStart();
        callScript(screen.document("FTE_box.rml"), "close");
        client.frame();
        ASSERT_TRUE(screen.isOpen("FTE_ilvara_show.rml"));
        ASSERT_TRUE(tutorial().isShowingErrorPopup());

        each.close();
        client.frame();
        ASSERT_FALSE(screen.isOpen("FTE_ilvara_show.rml"));
        EXPECT_FALSE(tutorial().isShowingErrorPopup()) << "the error is gone, but the lessons would wait for it";

        // A lesson whose condition holds starts at the next check of the triggers.
        tutorial().addSlice(tutorialSlice(id + 20, id + 20, Value::list({tutorialStep(id * 10 + 1, 1)}),
                                          {{"trigger", {{"lua", "scene == 'City'"}}}}));
        // Five seconds cover both the half-second hold after a tutorial's end and the wait for the
        // next periodic check.
        client.advance(5);
        ASSERT_TRUE(tutorial().isActive()) << "no lesson starts after the error";
        EXPECT_EQ(tutorial().currentSlice->slice_id(), id + 20);
        // The lesson is still current here. Aborting it and waiting out the hold lets the next
        // round start from an idle manager.
        tutorial().abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_ABORTED);
        client.advance(1);
    }
}

TEST_F(TutorialTest, AnAdvanceHeldForThePreparedSliceWaitsForItsAnswerAndAFailedStartAbortsIt) {
    // The first step's action runs while the start request is still open, and the advance asked
    // for by closing its popup is held until the answer comes. The three rounds give that request
    // an answer, a refusal and silence.
    const Value steps = Value::list({tutorialStep(1, 1, "FTE_box.rml", "prepopulatePairs"), tutorialStep(2, 2)});
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 1, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    // The start has deliberately not been answered yet, so this close asks for an advance that
    // can't happen.
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    EXPECT_EQ(tutorial().currentStep->step_id(), 1) << "the advance waits for the prepared slice";
    // The answer alone releases the held advance; the popup is not closed a second time.
    answerStart();
    EXPECT_EQ(tutorial().currentStep->step_id(), 2);

    tutorial().abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_ABORTED);
    tutorial().configure(configuration(Value::list({tutorialSlice(2, 2, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    // The abort of the first round may already have been reported, so the refused slice is judged
    // by counts that must not grow, not by the absence of reports.
    const int endsBefore = client.server().count("tutorial/completed_slice");
    const int typesBefore = client.server().count("tutorial/completed_slice_by_type");
    callScript(screen.document("FTE_box.rml"), "close");
    client.server().next("tutorial/start_slice").fail("error_request_failed");
    client.frame();
    EXPECT_FALSE(tutorial().isActive()) << "a refused start does not keep the loading screen up for good";
    // Refused is not played: the lessons that wait on it must not take it for done in this run, where the server,
    // which never let it start, serves it again at the next login.
    EXPECT_FALSE(tutorial().isSliceCompletedByType(2)) << "the refused slice counted done";
    EXPECT_EQ(client.server().count("tutorial/completed_slice"), endsBefore);
    EXPECT_EQ(client.server().count("tutorial/completed_slice_by_type"), typesBefore);

    // A start whose answer never comes ends the slice as a network error.
    tutorial().configure(configuration(Value::list({tutorialSlice(3, 3, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    callScript(screen.document("FTE_box.rml"), "close");
    // A dropped request differs from a refused one: the refusal leaves no completed_slice behind,
    // while silence is reported with flag 5.
    client.server().next("tutorial/start_slice").drop();
    client.frame();
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 5);
}

TEST_F(TutorialTest, AMissingElementEndsTheSliceAfterSixteenSecondsWithTheErrorAndAnUploadedLog) {
    client.expectLog("TUTORIAL: Cannot find element nowhere_to_be_found in current UI Stack at location all");
    const Value steps = Value::list({tutorialStep(1, 1, "FTE_box.rml", "waitForUIClick", "nowhere_to_be_found")});
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 1, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    // 15 seconds is just inside the search time and the further 2 bring it to 17, just past it, so
    // the pair brackets the limit of 16.
    client.advance(15);
    EXPECT_TRUE(tutorial().isActive()) << "the search goes on for 16 seconds";
    client.advance(2);
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_TRUE(screen.isOpen("FTE_ilvara_show.rml"));
    const ScriptedRequest& upload = client.server().last("user/log_actions");
    EXPECT_EQ(upload.params["type"].integer(), 5);
    const std::string logs = upload.json("json_data")["extra"]["game_logs"].toString();
    EXPECT_EQ(logs.find("token"), std::string::npos) << "no line with a credential leaves the device";
}

TEST_F(TutorialTest, FiveTapsInARowPushAStuckStepOnAndARequestBreaksTheRun) {
    // Empty template names leave no popup to close, so the steps move on here only through the
    // stuck-player recovery.
    const Value steps = Value::list({tutorialStep(1, 1, ""), tutorialStep(2, 2, "")});
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 1, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    UserActions& actions = UserActions::GetInstance();
    for (int tap = 0; tap < 4; ++tap)
        actions.logTouch(1, 1, "city");
    // The request splits the touches: four before it and one after make five in all, but the run
    // that counts is one long, and the step stays.
    actions.addData({{"event", "request"}, {"message", "city/upgrade"}});
    actions.logTouch(1, 1, "city");
    TutorialActionHandler::advanceTutorialIfStuck();
    client.frame();
    EXPECT_EQ(tutorial().currentStep->step_id(), 1);
    // With the touch left over from before, these four make 1 + 4 = 5 in a row. The log entries
    // between them don't break the run as a request does.
    for (int tap = 0; tap < 4; ++tap) {
        actions.logTouch(1, 1, "city");
        actions.action_log("between taps");
    }
    TutorialActionHandler::advanceTutorialIfStuck();
    client.frames(2);
    EXPECT_EQ(tutorial().currentStep->step_id(), 2);
}

TEST_F(TutorialTest, ABackgroundAbortsTheStepAndAReturnStartsTheNextQueuedSlice) {
    tutorial().configure(configuration(twoSliceSequence()));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    // Going to the background ends the current slice at once, before any frame runs, with flag 2.
    // It also reports completed_tutorial, although slice 103 is still in the queue.
    tutorial().onApplicationBackground();
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 2);
    EXPECT_EQ(reports().back(), "completed_tutorial");
    client.frame();
    EXPECT_TRUE(tutorial().isActive()) << "the next frame starts the queue again";
    EXPECT_EQ(tutorial().currentSlice->slice_id(), 103);
}

/// Lessons that come up once the game is running count play from that moment, the one since the last lesson as well as
/// the one since the start, where the first counted from the clock's own nought.
TEST_F(TutorialTest, LessonsMadeWhileTheGameRunsCountBothPlayTimesFromThen) {
    // Ten minutes pass before the frame is made, so a count from the clock's zero would read 630
    // below instead of 30.
    client.advance(600);
    const TutorialFrame frame(tutorial());
    client.advance(30);
    const TriggerCondition::Environment environment = frame.gameStateEnvironment();
    EXPECT_EQ(environment.values.at("playTimeElapse").number(), 30);
    EXPECT_EQ(environment.values.at("playTimeElapseSinceStart").number(), 30);
}

TEST_F(TutorialTest, ASliderMovesFifteenTimesASecondToItsShareAndAStepOfNoTimeEndsAtOnce) {
    screen.openMarkup("<input type='range' id='slider' min='0' max='200' value='0'/>", {}, "hud");
    // The parameters are the element's id, the share of its range in percent and the seconds to
    // take. On a range of 0 to 200, "slider,50,2" means reach 100 in 2 seconds: 30 ticks of 100 /
    // 30, about 3.33 each.
    tutorial().configure(configuration(Value::list({tutorialSlice(
        102, 2,
        Value::list({tutorialStep(1, 1, "FTE_box.rml", "animateSliderbarToValue", "slider,50,2"),
                     tutorialStep(2, 2, "FTE_box.rml", "animateSliderbarToValue", "slider,100,0"), tutorialStep(3, 3)}),
        {{"is_fte", 1}})})));
    // The slider's page hears each move, as it hears a drag, and keeps whole numbers only.
    const Ref<rml::Element> slider = screen.find("slider");
    std::vector<double> heard;
    // Writing the rounded value back makes the element unfit as the animation's memory. Adding
    // 3.33 to a place read from it would gain only 3 a tick (3, 6, 9) and stand at 90 after 30
    // ticks, so the step must keep its own unrounded position.
    const Connection page = slider->AddEventListener("change", [&](rml::Event& event) {
        heard.push_back(event.GetParameter("value"_k).number());
        slider->SetAttribute("value", Value(std::floor(heard.back())).toString());
    });
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    const auto value = [&] { return Value(screen.find("slider")->GetAttribute("value")).number(); };
    // Gives 0 when no step is current, so that waiting for the number to change can't dereference
    // an empty step.
    const auto step = [&] { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; };
    const double start = systemTimeNow();
    client.advance(1);
    // Half the time gives half the way, 15 ticks or 50. The tolerance is one tick's move plus a
    // little, as the tick that falls on the second may or may not have run.
    EXPECT_NEAR(value(), 50, 100.0 / 30 + 0.01) << "a thirtieth of the way a tick";
    ASSERT_TRUE(client.advanceUntil([&] { return step() != 1; }, 2));
    EXPECT_GE(systemTimeNow() - start, 2) << "the step ends once its time is up and the goal reached";
    EXPECT_EQ(step(), 2);
    EXPECT_NEAR(value(), 100, 0.01);
    ASSERT_FALSE(heard.empty()) << "the page never heard the slider move";
    EXPECT_NEAR(heard.back(), 100, 0.01);
    // 2 seconds at 15 a second make 30 moves; 29 allows for one lost at the edges.
    EXPECT_GE(heard.size(), 29u) << "a move a tick, though the page rounds each one down";
    const double second = systemTimeNow();
    ASSERT_TRUE(client.advanceUntil([&] { return step() != 2; }, 1));
    // A tick is about 0.07 seconds, so a quarter of a second leaves room for the first tick and
    // the advance, but not for an animation of any length.
    EXPECT_LT(systemTimeNow() - second, 0.25) << "no time means the goal at the first tick";
    EXPECT_NEAR(value(), 200, 0.01);
}

/// A page that has already put its slider at the most before the step's first tick sees it come down to the share.
TEST_F(TutorialTest, ASliderThatStandsAboveItsShareComesDownToIt) {
    screen.openMarkup("<input type='range' id='slider' min='0' max='200' value='200'/>", {}, "hud");
    // The share is again 50 percent of 200, so the goal of 100 lies below the starting 200 and the
    // move has to run downwards. Code that only added, or that took being past the goal for having
    // reached it, would fail here.
    tutorial().configure(configuration(Value::list({tutorialSlice(
        102, 2,
        Value::list({tutorialStep(1, 1, "FTE_box.rml", "animateSliderbarToValue", "slider,50,1"), tutorialStep(2, 2)}),
        {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    const auto step = [&] { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; };
    client.advance(0.5);
    // Halfway through the one second the slider must be strictly between start and goal, which
    // rules out both standing still and jumping.
    const double midway = Value(screen.find("slider")->GetAttribute("value")).number();
    EXPECT_LT(midway, 200) << "the slider never moved";
    EXPECT_GT(midway, 100) << "it comes down over the step's time, not at once";
    ASSERT_TRUE(client.advanceUntil([&] { return step() != 1; }, 2));
    EXPECT_NEAR(Value(screen.find("slider")->GetAttribute("value")).number(), 100, 0.01);
}

TEST_F(TutorialTest, ASoundStepPlaysItsEventAndGoesOnAtOnce) {
    tutorial().configure(configuration(Value::list({tutorialSlice(
        102, 2, Value::list({tutorialStep(1, 1, "", "playAudioEvent", "tutorialDungeonEnter"), tutorialStep(2, 2)}),
        {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    // No popup is closed and no time is waited out: one frame after the answer the step has gone
    // by itself.
    client.frame();
    ASSERT_TRUE(tutorial().currentStep);
    EXPECT_EQ(tutorial().currentStep->step_id(), 2) << "the sound's step held the slice";
}

/// A timer step with no work under way has nothing to show and passes on at once, and the server hears it was passed
/// over: the player has been shown no timer.
TEST_F(TutorialTest, ATimerStepWithNoWorkUnderWayGoesOnAtOnceAsSkipped) {
    tutorial().configure(configuration(Value::list(
        {tutorialSlice(102, 2, Value::list({tutorialStep(1, 1, "FTE_box.rml", "waitForBuilding"), tutorialStep(2, 2)}),
                       {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    client.frame();
    ASSERT_TRUE(tutorial().currentStep);
    EXPECT_EQ(tutorial().currentStep->step_id(), 2);
    // Step 2 is still open, so the last completed_step is that of the timer step, and its skipped
    // field must say that it was passed over.
    const ScriptedRequest& ended = client.server().last("tutorial/completed_step");
    EXPECT_EQ(ended.params["step_id"].integer(), 1);
    EXPECT_EQ(ended.params["skipped"].integer(), 1) << "a timer never shown told as taught";
}

/// A story card moves the lesson on from its own step only: one still open after the lesson has gone past it, as the
/// stuck player's recovery moves it, leaves the step that has come in its place.
TEST_F(TutorialTest, AStoryCardClosedAfterItsStepHasGoneMovesNoLaterStepOn) {
    // Steps 1 and 4 show the same card: the first is closed too late to count, the second while
    // its own step is current. The plain steps between them would reveal a stray advance.
    const Value steps =
        Value::list({tutorialStep(1, 1, "", "NarrativeEpisode", "first_raid"), tutorialStep(2, 2), tutorialStep(3, 3),
                     tutorialStep(4, 4, "", "NarrativeEpisode", "first_raid"), tutorialStep(5, 5)});
    tutorial().configure(configuration(Value::list({tutorialSlice(102, 2, steps, {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    const auto step = [&] { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; };
    ASSERT_TRUE(screen.isOpen("narrative_episode.rml"));
    // Moves the lesson on without touching the card, which stays open over step 2.
    tutorial().advanceSlice();
    client.frame();
    ASSERT_EQ(step(), 2);
    ASSERT_TRUE(screen.isOpen("narrative_episode.rml"));
    // Closed by Back, the card counts as skipped.
    screen.document("narrative_episode.rml")->Close();
    client.frame();
    // The late close must find that its step is no longer the current one. If it simply advanced
    // the slice, step 3 would be current here.
    EXPECT_EQ(step(), 2) << "the card of a step gone by moved its successor on";

    // Two advances go from step 2 past step 3 to step 4, which opens a card of its own.
    tutorial().advanceSlice();
    tutorial().advanceSlice();
    client.frame();
    ASSERT_EQ(step(), 4);
    screen.tap("continue");
    client.frame();
    EXPECT_EQ(step(), 5) << "the card's own step goes on at its Continue";
}

TEST_F(TutorialTest, AnAutomatedRunIsToldWhenTheFirstTimeTutorialIsOver) {
    platform::AutomationServer& automation = platform::AutomationServer::GetInstance();
    automation.setPort(0);
    // The server has to be running before the tutorial ends, since the completion page is meant
    // for an automated run.
    ASSERT_TRUE(automation.start("tutorial-test"));
    tutorial().configure(
        configuration(Value::list({tutorialSlice(103, 3, Value::list({tutorialStep(1003, 1)}), {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    EXPECT_FALSE(screen.isOpen("v_tutorial_complete.rml"));
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    EXPECT_FALSE(tutorial().isActiveFTE());
    ASSERT_TRUE(screen.isOpen("v_tutorial_complete.rml"));
    EXPECT_EQ(screen.text("tutorial_complete"), "Tutorial complete");
    screen.shoot("tutorial_complete");
    // The server is a shared instance, so it is stopped here to keep later tests from running as
    // automated ones.
    automation.stop();
}

TEST_F(TutorialTest, SliceTypesOutOfRangeAreRefusedAndGrowNoBits) {
    client.expectLog("TUTORIAL: slice huge has a type out of range: 4000000000");
    // The type is written as a double because 4000000000 is above 2147483647, the most a signed
    // 32-bit integer holds.
    const TutorialSlice slice({{"name", "huge"}, {"slice_type", 4000000000.0}});
    EXPECT_FALSE(slice.slice_type());
    // The refused type is absent and must set nothing. Taken as a bit number, it would ask for
    // about 500 million bytes of completion bits.
    tutorial().setSliceCompletedByType(slice.slice_type(), 1);
    EXPECT_TRUE(tutorial().completedBits().empty());
}

TEST_F(TutorialTest, OnlyTheWholeNumberOfASceneInTheListSelectsIt) {
    const std::string fallback = SceneManager::GetDefaultSceneName().value_or("");
    // If the default scene were itself Alliance, the cases below could not tell a selection from
    // the fallback.
    ASSERT_NE(fallback, "Alliance");
    // Only the number 1 selects a scene here. 1.7 must not be cut down to 1, the text "1" is not
    // converted, and 0, 2 and an empty value match nothing.
    for (const auto& [scene, name] : std::initializer_list<std::pair<Value, std::string>>{
             {1, "Alliance"}, {0, fallback}, {2, fallback}, {"1", fallback}, {1.7, fallback}, {Value(), fallback}}) {
        EXPECT_EQ(TutorialSlice({{"scene", scene}}).scene_name(), name) << scene.toString();
    }
}

TEST_F(TutorialTest, AStepTakesItsRegisteredActionOrShowsItsMessageAndScriptsComeCompiledOnly) {
    client.expectLog("already defined waitForUIClick");
    // The name is already registered, so a second registration returns false and logs the clash.
    EXPECT_FALSE(TutorialStep::AddAction("waitForUIClick", [](const std::string&) {}));
    const TutorialStep plain(tutorialStep(1, 1));
    EXPECT_FALSE(plain.actionName());
    // The parameter holds a script's name followed by its argument in brackets. The name decides
    // whether this is a building click step, which is why openTheGate below is not one.
    const TutorialStep script(tutorialStep(2, 1, "", "SliceScript", "waitForBuildingClickByUID[\"building_u_farm\"]"));
    EXPECT_TRUE(script.isBuildingClickStep());
    const TutorialStep other(tutorialStep(3, 1, "", "SliceScript", "openTheGate[1]"));
    EXPECT_FALSE(other.isBuildingClickStep());

    const Value steps = Value::list({tutorialStep(1, 1, "", "SliceScript", "../../etc/passwd"), tutorialStep(2, 2)});
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 1, steps, {{"is_fte", 1}})})));
    // The start is never answered in this test, so skipping the unknown script doesn't wait for
    // the server: step 2 is current as soon as the slice has begun.
    ASSERT_TRUE(startAfterTheSceneHold());
    EXPECT_EQ(tutorial().currentStep->step_id(), 2) << "a script that the client lacks is skipped";
}

} // namespace
} // namespace veldrane
