/*
 * Drives the visible parts of a tutorial in a simulated client and reads the result back from the
 * UI documents: the pointing hand, the arrow, the highlight frame with its shade, the popups, the
 * story episode and the layer that blocks taps. Tests of a running tutorial build slices of steps,
 * wrap them with configuration(), pass them to tutorial().configure and call
 * startAfterTheSceneHold(), after which nearly all of them call answerStart() before they look at
 * what the step shows. The others call TapSliceHandler, NarrativeEpisode, TutorialHighlighter or
 * TutorialArrow directly. Screen, client and tutorial come from the base fixture, and time is
 * moved on by client.advance or client.frame between an action and its check. Some tests also set
 * state on shared objects, such as the device, the window or the tutorial globals, and do so
 * before the step that depends on it starts.
 */
#include "framework/data/GameFeatureCohort.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/ViewModel.h"
#include "game/hud/NotificationGlowController.h"
#include "game/hud/UINavMenu.h"
#include "game/tutorial/NarrativeEpisode.h"
#include "game/tutorial/TutorialArrow.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/screens/TutorialViews.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/device/Device.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"
#include "support/Records.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {
namespace {

class TutorialPresentationTest : public TutorialTest {
protected:
    // Opens the page on the first call and afterwards only looks the element up, so repeated calls
    // within a test give the same node and comparisons with GetParentNode() hold. The size matters
    // to the hand tests: their expected distances are worked out from 120 by 40.
    Ref<rml::Element> target() {
        if (!screen.isOpen("hand"))
            screen.openMarkup("<div id='target' style='position: absolute; left: 100px; top: 300px; width: 120px; "
                              "height: 40px;'/><div id='other'/>",
                              {}, "hand");
        return screen.find("target");
    }

    // Wraps a list of slices in the outer settings that tutorial().configure takes. The slices are
    // moved in, so the caller's value should not be used afterwards.
    Value configuration(Value slices) {
        return {{"completed", ""}, {"isFTE", 1}, {"eventSlice", 2}, {"slices", std::move(slices)}};
    }
};

// For each side the hand hangs on the target by the opposite property: a hand on top is placed by
// "bottom", one on the left by "right". The other axis is placed by a percentage. Distances for
// the two upright sides come from the height, 40 * 0.9 + 4 = 40, and for the two level sides from
// the width, 120 * 0.9 + 4 = 112.
TEST_F(TutorialPresentationTest, TheHandStandsOnTheChosenSideTurnedAndMirroredForItAndBobsTenPixels) {
    struct Case {
        const char* side;
        const char* distance;
        const char* along;
        const char* rotation;
        const char* flipped;
        double expected;
    };
    // A 120 x 40 element, 10 percent of it taken off the distance, and 4 pixels of gap.
    for (const Case& c : {Case{"top", "bottom", "left", "180", "yes", 40 * 0.9 + 4},
                          Case{"bottom", "top", "left", "0", "yes", 40 * 0.9 + 4},
                          Case{"left", "right", "top", "90", "no", 120 * 0.9 + 4},
                          Case{"right", "left", "top", "-90", "yes", 120 * 0.9 + 4}}) {
        SCOPED_TRACE(c.side);
        // baseLocation 0.1 is the tenth taken off the distance, and position -1.1 comes back as
        // the "-110%" along the side.
        ASSERT_TRUE(
            TapSliceHandler::ShowHand(*target(), {.handLocation = c.side, .baseLocation = 0.1, .position = -1.1}));
        const Ref<rml::Element> hand = screen.find("__hand_pointer");
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->GetParentNode(), target());
        EXPECT_EQ(hand->GetAttribute("rotation"), c.rotation);
        EXPECT_EQ(hand->GetAttribute("flip-horizontal"), c.flipped);
        EXPECT_EQ(hand->GetAttribute("flip-vertical"), "no");
        EXPECT_EQ(hand->GetProperty(c.along), "-110%");
        EXPECT_NEAR(hand->GetNumberProperty(c.distance), c.expected, 0.01);

        // Both extremes start at the resting distance and are widened by sampling 40 ticks of
        // 0.035, 1.4 seconds in all. The hand must swing 5 to either side of rest, so the top case
        // runs from 35 to 45 and the left case from 107 to 117.
        double lowest = c.expected, highest = c.expected;
        for (int tick = 0; tick < 40; ++tick) {
            client.advance(0.035);
            lowest = std::min(lowest, hand->GetNumberProperty(c.distance));
            highest = std::max(highest, hand->GetNumberProperty(c.distance));
        }
        EXPECT_NEAR(lowest, c.expected - 5, 0.01);
        EXPECT_NEAR(highest, c.expected + 5, 0.01);
        // The hand has to go before the next case, because a document keeps its first hand and a
        // later ShowHand would leave the old one, with the old side's values, in place.
        TapSliceHandler::HideHand(*screen.document("hand"));
        EXPECT_FALSE(screen.find("__hand_pointer"));
    }
}

TEST_F(TutorialPresentationTest, OneHandADocumentAndNoneForASideOutsideTheFour) {
    // The expected message is announced before the call that logs it. For an unknown side no
    // opposite exists, hence the nil, and ShowHand reports failure without adding an element.
    client.expectLog("Not valid location: middle and oppositeLocation: nil");
    EXPECT_FALSE(TapSliceHandler::ShowHand(*target(), {.handLocation = "middle"}));
    EXPECT_FALSE(screen.find("__hand_pointer"));

    ASSERT_TRUE(TapSliceHandler::ShowHand(*target(), {}));
    EXPECT_EQ(screen.find("__hand_pointer")->GetProperty("left"), "50%") << "the middle of the side by default";
    // With no baseLocation given nothing is taken off the height, so the distance is 40 + 4 = 44,
    // against 40 in the cases that take a tenth off.
    EXPECT_NEAR(screen.find("__hand_pointer")->GetNumberProperty("bottom"), 44, 0.01) << "the whole height and 4";
    // The result is not checked here; what counts is that the hand still hangs on the first
    // element although another one was asked for.
    TapSliceHandler::ShowHand(*screen.find("other"), {.handLocation = "right"});
    EXPECT_EQ(screen.find("__hand_pointer")->GetParentNode(), target()) << "the first hand stays";

    // The hand goes with its element; the next tick finds it gone and stops, so another may show.
    screen.document("hand")->GetElementById("target")->GetParentNode()->RemoveChild(target());
    client.advance(0.1);
    EXPECT_TRUE(TapSliceHandler::ShowHand(*screen.find("other"), {.handLocation = "right"}));
    EXPECT_EQ(screen.find("__hand_pointer")->GetParentNode(), screen.find("other"));

    // A speed of nothing moves the hand at the default speed rather than never.
    TapSliceHandler::HideHand(*screen.document("hand"));
    ASSERT_TRUE(TapSliceHandler::ShowHand(*screen.find("other"), {.handLocation = "right", .freq = 0}));
    // A hand on the right is placed by "left", so that is the property the bobbing changes.
    const double start = screen.find("__hand_pointer")->GetNumberProperty("left");
    client.advance(0.1);
    EXPECT_NE(screen.find("__hand_pointer")->GetNumberProperty("left"), start);
}

/// A step that points at the resource bar of a test document, as the first-time sequence does.
Value highlightStep(Value extra = Value::map()) {
    Value step = tutorialStep(11, 1, "FTE_box.rml", "waitForUIClick", "bar");
    // Fields in extra replace those of the same name in the base step. Passing step_id 12 and
    // step_num 2 therefore turns the copy into a second step with the same popup, action and
    // target.
    for (const auto& [key, value] : extra.fields())
        step.set(key, value);
    return step;
}

TEST_F(TutorialPresentationTest, AStoryGlowsAtTheEdgesWhileItShowsOverTheGameAndTellsWhetherItWasSkipped) {
    screen.openMarkup("<div style='position: absolute; inset: 0; background-color: #60a060;'/>", {}, "game");
    std::vector<bool> closed;
    // Each closing appends its flag to one list, so the comparisons below check both the value and
    // that the callback ran exactly once per showing.
    const auto show = [&] { NarrativeEpisode::Show("first_raid", [&](bool skipped) { closed.push_back(skipped); }); };
    show();
    client.frame();
    ASSERT_TRUE(screen.isOpen(NarrativeEpisode::kDocument));
    EXPECT_TRUE(NotificationGlowController::GetInstance().isShowing());
    EXPECT_TRUE(screen.find("backdrop")->IsClassSet("over_game")) << "the story has no scenery of its own";
    screen.shoot("narrative_episode");
    screen.tap("continue");
    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_FALSE(NotificationGlowController::GetInstance().isShowing()) << "the glow goes with the story";

    show();
    client.frame();
    screen.tap("skip");
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // the comma between false and true would otherwise split the macro's arguments.
    EXPECT_EQ(closed, (std::vector<bool>{false, true}));
}

TEST_F(TutorialPresentationTest, AStepsAnimationFromTheSheetsShowsButCallsNoFunctionOfTheGame) {
    defineRow("TutorialAnimationData",
              {{"id", 1},
               {"uid", "ani_glint"},
               {"rml_tag", "<div id='ani_star' style='position: absolute; left: 4px; top: 4px; width: 40px; height: "
                           "40px; z-index: 10;' onclick='tutorialSkipAll()'>*</div>"}});
    Value step = tutorialStep(11, 1);
    // The step names the sheet row by its uid, not by its numeric id.
    step.set("animation_name", "ani_glint");
    // The second step is there so that a tap which wrongly ended the first would be seen as a
    // change of step_id from 11 to 12.
    tutorial().configure(
        configuration(Value::list({tutorialSlice(1, 2, Value::list({step, tutorialStep(12, 2)}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    const Ref<rml::Element> star = screen.find("ani_star");
    ASSERT_TRUE(star);
    EXPECT_TRUE(star->GetParentNode()->IsClassSet("ani_bg"));
    // The markup's onclick is evaluated, but the name it calls resolves to nil in the scope it
    // runs in. The tap thus leaves a log line, which must be expected beforehand, and has no
    // effect on the tutorial.
    client.expectLog("Cannot evaluate tutorialSkipAll(): cannot call nil");
    screen.tap(star);
    ASSERT_TRUE(tutorial().isActive()) << "the sheet's markup may not skip the tutorial";
    EXPECT_EQ(tutorial().currentStep->step_id(), 11);
}

TEST_F(TutorialPresentationTest, TheShadeOpensAHoleOnTheTargetInTheStepsDarknessAndGoesForNoTint) {
    screen.openMarkup("<div style='position: absolute; left: 0; top: 0; width: 100%; height: 100%; background-color: "
                      "#60a060;'/><div id='bar' style='background-color: #4080ff; position: absolute; left: 20px; top: "
                      "30px; width: 200px; height: 24px;'/>",
                      {}, "hud");
    // Both steps point at the same bar, so the only differences on screen come from overlay_amount
    // in the first and no_tint in the second.
    tutorial().configure(configuration(
        Value::list({tutorialSlice(1, 1,
                                   Value::list({highlightStep({{"overlay_amount", 128}}),
                                                highlightStep({{"step_id", 12}, {"step_num", 2}, {"no_tint", 1}})}),
                                   {{"is_fte", 1}}),
                     tutorialSlice(2, 2, Value::list({tutorialStep(21, 1)}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    // The frame does not have to be there at once after the answer, so the test runs the client
    // for up to 2 seconds until it shows and only then reads positions.
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("highlight_overlay"); }, 2));
    const Ref<rml::Element> shade = screen.find("highlight_gradient");
    const RectF bar = screen.find("bar")->GetRenderedBounds();
    EXPECT_EQ(shade->GetProperty("display"), "block");
    // overlay_amount becomes the alpha of a black colour: 128 is 80 in hexadecimal, which gives
    // #00000080.
    EXPECT_EQ(shade->GetProperty("aux-color"), "#00000080");
    // The shade's outer edge lies 3000 to the left of the hole, while its client width is that of
    // the hole alone. With the bar at 20 and 200 wide, the shade starts at -2980 and its inner
    // part covers 20 to 220.
    EXPECT_NEAR(shade->GetAbsoluteLeft(), bar.left() - 3000, 0.5) << "the hole's edge is the target's";
    EXPECT_NEAR(shade->GetClientWidth(), bar.size.w, 0.5);
    EXPECT_NEAR(screen.find("highlight_overlay")->GetOffsetWidth(), bar.size.w, 0.5);
    EXPECT_TRUE(screen.isUncovered("highlight_overlay"));
    screen.shoot("tutorial_shade");

    // The tap lands on the frame over the bar and completes the waitForUIClick step, which brings
    // up the step without tint.
    screen.tap("highlight_overlay");
    ASSERT_EQ(tutorial().currentStep->step_id(), 12);
    client.frames(2);
    // Shade and frame are switched separately: no_tint hides the gradient only, so the target
    // stays framed.
    EXPECT_EQ(screen.find("highlight_gradient")->GetProperty("display"), "none");
    EXPECT_TRUE(screen.isVisible("highlight_overlay")) << "the frame still shows";
}

TEST_F(TutorialPresentationTest, ATapOnTheFrameGoesToTheElementThatThePageShowsAfterItFilledItsListAnew) {
    // One piece of markup serves for both the first row and its replacement, so the two share id
    // and place and differ only as nodes.
    constexpr std::string_view kEnter =
        "<div id='enter' style='position: absolute; left: 20px; top: 30px; width: 200px; height: 24px;'/>";
    int oldTaps = 0;
    int newTaps = 0;
    screen.openMarkup(fmt::format("<div id='list'>{}</div>", kEnter), {}, "hud");
    const Connection first = screen.find("enter")->AddEventListener("click", [&](rml::Event&) { ++oldTaps; });
    tutorial().configure(configuration(Value::list({tutorialSlice(
        1, 1, Value::list({tutorialStep(11, 1, "FTE_box.rml", "waitForUIClick", "enter"), tutorialStep(12, 2)}),
        {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("highlight_overlay"); }, 2));

    // An answer comes, and the page puts a new row of the same id in the old one's place.
    ASSERT_TRUE(screen.find("list")->SetInnerRML(Markup::trusted(std::string(kEnter))));
    // The first listener belongs to the node that SetInnerRML has just replaced, so the new node
    // needs its own. Two counters tell which of the two received the click.
    const Connection second = screen.find("enter")->AddEventListener("click", [&](rml::Event&) { ++newTaps; });
    screen.tap("highlight_overlay");
    // The tap is passed on by looking at what the page holds now. Clicking an element remembered
    // from the start of the step would raise oldTaps, or nothing at all.
    EXPECT_EQ(newTaps, 1) << "the tap did not reach the row that shows";
    EXPECT_EQ(oldTaps, 0);
    EXPECT_EQ(tutorial().currentStep->step_id(), 12);
}

// Unlike waitForUIClick, highlightItem neither passes a tap on to its element nor ends with it.
// Time alone moves the step on.
TEST_F(TutorialPresentationTest, AnItemStepFramesItsElementLeavesItsTapsAloneAndMovesOnWhenItsTimeIsUp) {
    int taps = 0;
    screen.openMarkup("<div style='position: absolute; left: 0; top: 0; width: 100%; height: 100%; background-color: "
                      "#60a060;'/><div id='bar' style='background-color: #4080ff; position: absolute; left: 20px; top: "
                      "30px; width: 200px; height: 24px;'/>",
                      {}, "hud");
    // Counts clicks that reach the bar itself, so a click forwarded by the frame would be noticed
    // even if the step did not change.
    const Connection tapped = screen.find("bar")->AddEventListener("click", [&](rml::Event&) { ++taps; });
    Value item = tutorialStep(11, 1, "FTE_box.rml", "highlightItem", "bar,2");
    item.set("overlay_amount", 128);
    tutorial().configure(
        configuration(Value::list({tutorialSlice(1, 1, Value::list({item, tutorialStep(12, 2)}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("highlight_overlay"); }, 1))
        << "the step's element is not lit";
    const RectF bar = screen.find("bar")->GetRenderedBounds();
    const RectF frame = screen.find("highlight_overlay")->GetRenderedBounds();
    EXPECT_NEAR(frame.left(), bar.left(), 0.5);
    EXPECT_NEAR(frame.top(), bar.top(), 0.5);
    EXPECT_NEAR(frame.size.w, bar.size.w, 0.5);
    const Ref<rml::Element> shade = screen.find("highlight_gradient");
    EXPECT_EQ(shade->GetProperty("display"), "block");
    EXPECT_NEAR(shade->GetClientWidth(), bar.size.w, 0.5) << "the shade's hole is the element's";
    screen.shoot("tutorial_item_step");

    screen.tap("highlight_overlay");
    EXPECT_EQ(tutorial().currentStep->step_id(), 11) << "a tap does not end the step";
    EXPECT_EQ(taps, 0) << "the step does not click the element for the player";
    // Nothing is tapped from here on, so reaching step 12 within 3 seconds shows that the step ran
    // out by itself.
    ASSERT_TRUE(client.advanceUntil([&] { return tutorial().currentStep->step_id() == 12; }, 3));
    EXPECT_FALSE(TutorialHighlighter::IsReady()) << "the frame goes with its step";
}

// The arrow's place is a share of the slider's width that depends on the device layout, and not
// simply value over maximum: 50 of 200 would be 250 pixels along, while the phone's formula gives
// about 499.7.
TEST_F(TutorialPresentationTest, TheSlidersArrowShowsAtItsShareOfTheSliderForPhonesAndForTablets) {
    screen.openMarkup("<input type='range' id='slider' min='0' max='200' value='0' "
                      "style='position: absolute; left: 0px; top: 300px; width: 1000px; height: 20px;'/>",
                      {}, "hud");
    Value phone = tutorialStep(1, 1, "FTE_box.rml", "animateSliderbarToValue", "slider,50,1");
    Value tablet = tutorialStep(2, 2, "FTE_box.rml", "animateSliderbarToValue", "slider,50,1");
    // The loop goes over pointers so that set changes phone and tablet themselves; a braced list
    // of the values would hold constant copies. It must run before the steps are put into the
    // configuration.
    for (Value* step : {&phone, &tablet}) {
        step->set("arrow_pos", "top,10");
        step->set("arrow_dimm", "10,0");
    }
    tutorial().configure(configuration(
        Value::list({tutorialSlice(1, 1, Value::list({phone, tablet, tutorialStep(3, 3)}), {{"is_fte", 1}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    client.frames(2);
    // Looks the arrow up anew on each call and measures its middle, as the share of the slider
    // applies to the arrow's centre and not to its left edge.
    const auto arrowX = [&] {
        const RectF box = screen.find("arrow")->GetRenderedBounds();
        return box.left() + box.size.w / 2;
    };
    ASSERT_EQ(screen.find("arrow")->GetProperty("display"), "block") << "the arrow shows without a target";
    EXPECT_NEAR(arrowX(), 1000 * (50.0 / 118 + 0.076), 0.5);

    // The layout changes while the first step is still running, so the second step picks up the
    // tablet's formula when it starts. The step ends without a tap, as its animation finishes.
    platform::Device::GetInstance().description().layout = platform::DeviceLayout::Tablet;
    ASSERT_TRUE(client.advanceUntil([&] { return tutorial().currentStep->step_id() == 2; }, 2));
    client.frames(2);
    ASSERT_EQ(screen.find("arrow")->GetProperty("display"), "block");
    // 50 / 113 + 0.06 is about 0.5025, or 502.5 pixels. That is almost 3 pixels from the phone's
    // place, well outside the tolerance of 0.5, so using the wrong formula fails the check.
    EXPECT_NEAR(arrowX(), 1000 * (50.0 / 113 + 0.06), 0.5) << "a tablet's slider takes its own share";
}

// The button is checked before the start is answered, so it has to be present and visible from the
// moment the slice begins.
TEST_F(TutorialPresentationTest, OnAndroidTheSkipButtonOfASkippableSliceIsAsTallAsTheNavigationBar) {
    platform::Device::GetInstance().description().family = platform::DeviceFamily::Android;
    tutorial().configure(configuration(
        Value::list({tutorialSlice(1, 1, Value::list({tutorialStep(10, 1)}), {{"is_fte", 1}, {"skippable", true}})})));
    ASSERT_TRUE(startAfterTheSceneHold());
    const Ref<rml::Element> skip = screen.find("tutorial_skip");
    ASSERT_TRUE(skip);
    EXPECT_FALSE(skip->IsClassSet("hide"));
    const double bar = UINavMenu::GetInstance().getHeight();
    // Without this a navigation bar of no height would let the comparison pass on "0pt".
    EXPECT_GT(bar, 0);
    EXPECT_EQ(skip->GetProperty("height"), fmt::format("{}pt", bar));
}

TEST_F(TutorialPresentationTest, AnElementThatIsDisabledOrBusyIsNotHighlighted) {
    const Ref<UIDocument> page =
        screen.openMarkup("<div id='ok'>ok</div><div id='off' class='ignore-clicks'>off</div>", {}, "page.rml");
    const Ref<ViewModel> model = make<ViewModel>();
    const Ref<ViewModel> ok = make<ViewModel>();
    // The child model carries the same name as the element's id, which ties the busy flag set
    // further down to the element "ok". The element "off" has no model and is refused for its
    // class alone.
    model->addChild("ok", ok);
    page->GetScope().set(kViewModelSlot, Value(model));
    const auto check = [&](const char* id) {
        // CanHighlight gives a reason when it refuses and nothing when it agrees, so an empty
        // string here means that the element may be highlighted.
        return TutorialHighlighter::CanHighlight({page->GetElementById(id), page}, true).value_or("");
    };
    EXPECT_EQ(check("ok"), "");
    EXPECT_EQ(check("off"), "Found element off in " + page->GetSourceURL() + " is disabled");
    // Only the model changes between the two checks of the same element, so the busy state must be
    // read at each call and not kept from the first.
    ok->set("busy", true);
    EXPECT_EQ(check("ok"), "Found element ok in " + page->GetSourceURL() + " is busy");
}

/// A popup with nothing but an arrow, whose image is twice as wide as it is high.
Ref<UIDocument> arrowPopup(Screen& screen, TestClient& client, const std::string& name) {
    // The image's 2 to 1 shape is what the tests expect to be kept when a step gives a width only.
    const Ref<UIDocument> popup = screen.openMarkup(
        "<img id='arrow' src='tut_arrow.png' style='position: absolute; width: 40pt; height: 20pt;'/>", {}, name);
    // A frame is run so that the image has been laid out before an arrow is set up on it.
    client.frame();
    return popup;
}

/// The middle of the arrow as drawn, which its turn leaves where it is.
PointF middleOf(const Ref<rml::Element>& element) {
    const RectF box = element->GetRenderedBounds();
    return {box.left() + box.size.w / 2, box.top() + box.size.h / 2};
}

// A position is either a side of the target with a distance in percent of the window, or a point
// in percent of the window. "top,10" from a target at the middle gives a centre at 0.5 and 0.5 -
// 0.1 = 0.4, while "50,30" gives 0.5 and 0.3 whatever the target is.
TEST_F(TutorialPresentationTest, TheArrowStandsWhereItsStepSaysTurnsTowardsItsTargetAndGrowsWithThePulse) {
    const SizeF window = SceneManager::GetInstance().getUIContext()->GetDimensions();
    // Both targets are 20 by 20 and moved back by 10 so that their centres fall on the wanted
    // point. The left one is level with the arrow at 30 percent of the height, so the arrow must
    // turn straight to the left.
    const RectF middle{{window.w / 2 - 10, window.h / 2 - 10}, {20, 20}};
    const RectF left{{0, window.h * 0.3 - 10}, {20, 20}};
    struct Case {
        const char* position;
        RectF target;
        PointF centre;
        const char* rotation;
        const char* flipped;
    };
    for (const Case& c :
         {Case{"top,10", middle, {0.5, 0.4}, "180", "no"}, Case{"left,10", middle, {0.4, 0.5}, "90", "no"},
          Case{"50,30", left, {0.5, 0.3}, "270", "yes"}}) {
        SCOPED_TRACE(c.position);
        // Each case opens a popup under its own name, since the earlier ones are still open.
        const Ref<UIDocument> popup = arrowPopup(screen, client, std::string("arrow_") + c.position + ".rml");
        const auto step = make<TutorialStep>(
            Value{{"step_id", 1}, {"step_num", 1}, {"arrow_pos", c.position}, {"arrow_dimm", "10,0"}});
        TutorialArrow arrow;
        arrow.setupArrow(popup, step, c.target, {}, std::nullopt);
        arrow.updateArrow(0);
        client.frame();
        arrow.updateArrow(0);
        client.frame();
        const Ref<rml::Element> drawn = popup->GetElementById("arrow");
        EXPECT_NEAR(middleOf(drawn).x, c.centre.x * window.w, 0.5);
        EXPECT_NEAR(middleOf(drawn).y, c.centre.y * window.h, 0.5);
        // arrow_dimm "10,0" asks for a tenth of the window's width. The zero leaves the height to
        // be derived from the image: on a window 1000 wide the arrow is 100 by 50.
        EXPECT_NEAR(drawn->GetNumberProperty("width"), window.w / 10, 0.01);
        EXPECT_NEAR(drawn->GetNumberProperty("height"), window.w / 20, 0.01) << "the height keeps the image's shape";
        EXPECT_EQ(drawn->GetAttribute("rotation"), c.rotation);
        EXPECT_EQ(drawn->GetAttribute("flip-horizontal"), c.flipped);

        const PointF before = middleOf(drawn);
        // The argument is the phase of the pulse, 0 at rest and 1 at its largest. As the arrow
        // becomes 10 wider while its middle must not move, its left edge has to shift by 5.
        arrow.updateArrow(1);
        client.frame();
        EXPECT_NEAR(drawn->GetNumberProperty("width"), window.w / 10 + 10, 0.01) << "ten points more at the top";
        EXPECT_NEAR(middleOf(drawn).x, before.x, 0.5);
        EXPECT_NEAR(middleOf(drawn).y, before.y, 0.5);
    }

    const Ref<UIDocument> popup = arrowPopup(screen, client, "arrow_none.rml");
    // A position of "0" stands for no arrow at all, so the element is hidden instead of being
    // placed at the window's corner.
    const auto none = make<TutorialStep>(Value{{"step_id", 2}, {"step_num", 1}, {"arrow_pos", "0"}});
    TutorialArrow hidden;
    hidden.setupArrow(popup, none, middle, {}, std::nullopt);
    hidden.updateArrow(0);
    EXPECT_EQ(popup->GetElementById("arrow")->GetProperty("display"), "none");
}

TEST_F(TutorialPresentationTest, TheArrowStandsInPointsOnAScreenOfMorePixelsThanPoints) {
    // The scale is set before the popup opens and the window's size is read, so both are worked
    // out at two pixels to the point.
    ZRGraphics::window().configure({.contentScale = 2});
    const Ref<UIDocument> popup = arrowPopup(screen, client, "arrow.rml");
    const SizeF window = SceneManager::GetInstance().getUIContext()->GetDimensions();
    const auto step =
        make<TutorialStep>(Value{{"step_id", 1}, {"step_num", 1}, {"arrow_pos", "50,30"}, {"arrow_dimm", "10,0"}});
    TutorialArrow arrow;
    // The target sits in the corner, yet the arrow must stand at 50 and 30 percent, as such a
    // position does not depend on the target.
    arrow.setupArrow(popup, step, RectF{{0, 0}, {20, 20}}, {}, std::nullopt);
    arrow.updateArrow(0);
    client.frame();
    const Ref<rml::Element> drawn = popup->GetElementById("arrow");
    EXPECT_NEAR(middleOf(drawn).x, window.w * 0.5, 0.5);
    EXPECT_NEAR(middleOf(drawn).y, window.h * 0.3, 0.5);
    // Bounds and window size are in pixels, but the width property is in points. On a window 1000
    // pixels wide a tenth is 100 pixels, which is 50 points.
    EXPECT_NEAR(drawn->GetNumberProperty("width"), window.w / 10 / 2, 0.01) << "in points, two pixels each";
}

TEST_F(TutorialPresentationTest, AViewStepShowsItsTextFramesItsTargetAndMovesOnAtATapAnywhere) {
    screen.openMarkup("<div id='bar' style='position: absolute; left: 20px; top: 400px; width: 200px; height: 24px;'/>",
                      {}, "hud");
    Value step = tutorialStep(11, 1, "v_tutorial_popup_top_left.rml");
    // Lets a tap anywhere end the step, which is why the test can tap the header and not the
    // framed bar.
    step.set("full_screen_clickable", 1);
    step.set("highlight", "bar");
    step.set("popup_pos", "10,20");
    tutorial().configure(
        configuration(Value::list({tutorialSlice(1, 1, Value::list({step}), {{"is_fte", 1}}),
                                   tutorialSlice(2, 2, Value::list({tutorialStep(21, 1)}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(screen.isOpen("v_tutorial_popup_top_left.rml"));
    ASSERT_TRUE(tutorial().presentation().currentPopupView);
    EXPECT_EQ(screen.text("header"), "Welcome, my liege");
    EXPECT_EQ(screen.text("info"), "Veldrane is yours to build. I will show you the first steps.");
    // The second number of popup_pos is the distance from the top in percent.
    EXPECT_EQ(screen.find("popup")->GetProperty("top"), "20%");
    const RectF bar = screen.find("bar")->GetRenderedBounds();
    ASSERT_TRUE(screen.isVisible("highlight"));
    EXPECT_NEAR(screen.find("highlight")->GetAbsoluteTop(), bar.top(), 0.5);
    EXPECT_NEAR(screen.find("shade")->GetClientHeight(), bar.size.h, 0.5);
    screen.shoot("tutorial_view");

    screen.tap("header");
    client.frame();
    EXPECT_FALSE(screen.isOpen("v_tutorial_popup_top_left.rml"));
    // The first slice has one step, so ending it ends the slice, and the queue goes straight on to
    // the second.
    EXPECT_EQ(tutorial().currentSlice->slice_id(), 2);
}

TEST_F(TutorialPresentationTest, WhenTheSettingsAskTheViewsFrameFollowsItsTargetForAFewTicksAfterItOpens) {
    screen.openMarkup("<div id='bar' style='position: absolute; left: 20px; top: 400px; width: 200px; height: 24px;'/>",
                      {}, "hud");
    // Must be set before the step's view opens. A count of 2 gives three refreshes, as the last
    // check's message says.
    tutorial().kTutorialGlobals.HIGHLIGHT_REFRESH_COUNT = 2;
    Value step = tutorialStep(11, 1, "v_tutorial_popup_top_left.rml");
    step.set("highlight", "bar");
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 1, Value::list({step}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(screen.isVisible("highlight"));
    const auto frameTop = [&] { return screen.find("highlight")->GetAbsoluteTop(); };
    EXPECT_NEAR(frameTop(), 400, 0.5);

    screen.find("bar")->SetProperty("top", "300px");
    client.advance(0.15);
    EXPECT_NEAR(frameTop(), 300, 0.5) << "the frame follows its target while the view settles";
    // Uses up the remaining refreshes, so the bar's next move, to 200, finds nothing following it
    // any more.
    client.advance(0.5);
    screen.find("bar")->SetProperty("top", "200px");
    client.advance(0.5);
    EXPECT_NEAR(frameTop(), 300, 0.5) << "and stays once its three refreshes are done";
}

TEST_F(TutorialPresentationTest, PoppingThePageThatTheHighlightStandsOnDropsTheWatchAndAnUnhighlightedWatchStays) {
    // The page is written as content because the navigation scene opens documents by name. It
    // holds one element that may be highlighted and one that may not.
    client.writeContent("watched_page.rml", "<rml><body><div id='go'>go</div>"
                                            "<div id='off' class='ignore-clicks'>off</div></body></rml>");
    struct Row {
        const char* what;
        const char* popup;
        const char* element;
        bool highlighted;
    };
    const Row rows[] = {
        {"a message document highlights the element", "FTE_box.rml", "go", true},
        {"an element that ignores clicks is watched but not highlighted", "FTE_box.rml", "off", false},
        {"a view draws its own frame, so the highlighter holds nothing", "v_tutorial_popup_top_left.rml", "go", false},
    };
    Value steps = Value::list();
    int number = 0;
    for (const Row& row : rows) {
        ++number;
        // Steps get the ids 11, 12 and 13 in the order of the rows, which the second loop relies
        // on when it compares step_id with 10 + number.
        steps.push(tutorialStep(10 + number, number, row.popup, "waitForUIClick", row.element));
    }
    // Not of the type of the very first slice, whose first step keeps the interface collapsed onto the city.
    tutorial().configure(configuration(Value::list({tutorialSlice(1, 5, steps, {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    // The pages come over a scene of the test's own, to which the last page's pop returns: the city scene among the
    // managed scenes would want a city of the player's.
    const Ref<SceneBase> lesson = make<SceneBase>("Lesson");
    SceneManager::GetInstance().addScene(lesson);
    SceneManager::GetInstance().setActiveScene(lesson);
    SceneManager::GetInstance().initializeManagedScenes();
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++number;
        // Every row starts with a newly pushed page, and the step already waiting for its element
        // finds it there within the time advanced.
        nav->pushDocument("watched_page.rml");
        client.advance(0.3);
        ASSERT_EQ(tutorial().currentStep->step_id(), 10 + number);
        ASSERT_TRUE(tutorial().watchedElement());
        EXPECT_EQ(tutorial().watchedElement()->GetId(), row.element);
        const Ref<rml::Document> highlighted = TutorialManager::GetCurrentUIWatcherDocument();
        // The watcher's document is null while the highlighter holds nothing, and is compared as
        // an empty string. The watched element alone does not tell the rows apart, since all three
        // are watched.
        EXPECT_EQ(highlighted ? highlighted->GetSourceURL() : "", row.highlighted ? "watched_page.rml" : "");

        nav->popDocument();
        client.frame();
        // Popping clears the watch only where the highlighter stood on the popped page. In the
        // other two rows both the watched element and the target remain, although their page has
        // left the stack.
        EXPECT_EQ(tutorial().watchedElement() != nullptr, !row.highlighted);
        EXPECT_EQ(tutorial().watcher().target.has_value(), !row.highlighted);
        // No element is tapped in this test, so the step is moved on by hand to line up the next
        // row.
        tutorial().unlockAndAdvanceSlice();
        client.frame();
    }
}

TEST_F(TutorialPresentationTest, TheBlockingLayerKeepsTapsFromTheGameWhileFirstTimeSlicesWaitAndGoesWithTheTutorial) {
    GameFeatureCohort::setDefaultCohortUid("Province.7");
    // The layer depends on this feature of the default cohort, so the record is in place before
    // the tutorial is configured and started.
    syncRecord("GameFeatureCohort", "Province.7", {{"TutorialBlocksUiFeature", 1}});
    screen.openMarkup("<div id='game_button'/>", {}, "hud");
    // The slices run in the order of this list: once the first is closed, slice 3 comes up before
    // slice 2. Slice 2 is left over on purpose, to be still queued when the tutorial is aborted.
    tutorial().configure(
        configuration(Value::list({tutorialSlice(1, 1, Value::list({tutorialStep(11, 1)}), {{"is_fte", 1}}),
                                   tutorialSlice(3, 3, Value::list({tutorialStep(31, 1)}), {{"is_fte", 1}}),
                                   tutorialSlice(2, 2, Value::list({tutorialStep(21, 1)}), {{"is_fte", 1}})})));
    client.advance(2.5);
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_TRUE(screen.isOpen("v_tutorial_overlay.rml"));
    // Closing the box finishes the only step of slice 1. The next slice begins with a start of its
    // own, which has to be answered again.
    callScript(screen.document("FTE_box.rml"), "close");
    client.frame();
    answerStart();
    ASSERT_EQ(tutorial().currentSlice->slice_id(), 3);
    EXPECT_TRUE(screen.isOpen("v_tutorial_overlay.rml")) << "until the queue is done";

    // Ended early, with a slice still queued, the tutorial takes the layer away with it.
    tutorial().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    client.frame();
    EXPECT_FALSE(tutorial().isActive());
    // The queue is not emptied by the abort, so the layer's removal must follow from the tutorial
    // being inactive and not from having no slices left.
    EXPECT_TRUE(tutorial().hasQueuedSlices());
    EXPECT_FALSE(screen.isOpen("v_tutorial_overlay.rml"));
    EXPECT_TRUE(screen.isUncovered("game_button"));
}

} // namespace
} // namespace veldrane
