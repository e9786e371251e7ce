/*
 * Runs guided flows against small markup pages and watches which element flickers and how each
 * flow ends. A flow goes through its steps in order: a step waits for its element, marks it and
 * moves on once it is tapped. Starting another flow replaces the running one, and a replaced flow
 * reports neither success nor failure. Time moves only when a test advances the client.
 */
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlow.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using HighlightAction::ElementStep;

class FlowStepsTest : public testing::Test {
protected:
    void start(std::vector<ActionUtils::Step> steps) {
        ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(std::move(steps),
                                                           ActionUtils::WithCleanup([this] { outcome += "success"; }),
                                                           ActionUtils::WithCleanup([this] { outcome += "fail"; })));
    }

    // Moves in small slices so that whatever the flow polls or schedules gets its turn in between.
    // Rounding can add a slice: ten times 0.05 sums to just under 0.5, so wait(0.5) takes eleven
    // and lasts 0.55 seconds. Keep some distance from a limit under test.
    void wait(double seconds) {
        for (double waited = 0; waited < seconds; waited += 0.05)
            client.advance(0.05);
    }

    // Members are destroyed in reverse order, so the string the flow callbacks append to outlives
    // the client that runs them. The screen refers to the client and has to come after it.
    std::string outcome;
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(FlowStepsTest, MarksEachElementInTurnAndLeavesItsOwnActionAlone) {
    const Ref<UIDocument> page = screen.openMarkup("<div id='first'/><div id='second'/>");
    int clicks = 0;
    page->GetElementById("first")->BindEvent("click", [&](rml::Event&) { ++clicks; });
    start({ElementStep("first"), ElementStep("second")});
    wait(0.5);
    EXPECT_TRUE(hasFlickerOnElement(page, "first"));

    screen.tap("first");
    wait(1);
    // The mark must not swallow the tap: the element's own handler runs as well as the flow's
    // step.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hasFlickerOnElement(page, "first"));
    EXPECT_TRUE(hasFlickerOnElement(page, "second"));

    screen.tap("second");
    wait(0.5);
    EXPECT_EQ(outcome, "success");
}

TEST_F(FlowStepsTest, WaitsThreeSecondsForAVisibleElement) {
    const Ref<UIDocument> page = screen.openMarkup("<div id='late' class='hide'/><div id='never' class='hide'/>");
    start({ElementStep("late")});
    wait(2);
    page->GetElementById("late")->SetClass("hide", false);
    wait(0.5);
    EXPECT_TRUE(hasFlickerOnElement(page, "late"));

    // This replaces the flow still marking late, and the empty outcome after 2.7 seconds covers
    // both of them. By 3.9 seconds the wait for a visible element has run out.
    start({ElementStep("never")});
    wait(2.7);
    EXPECT_EQ(outcome, "");
    wait(1.2);
    EXPECT_EQ(outcome, "fail");
}

TEST_F(FlowStepsTest, ASecondFlowEndsTheFirstWhetherItMarksOrWaits) {
    const Ref<UIDocument> page = screen.openMarkup("<div id='first'/><div id='second'/>");
    start({ElementStep("first")});
    wait(0.5);
    start({ElementStep("missing")});
    // Checked without a wait in between, because starting a flow clears the old mark at once.
    EXPECT_FALSE(hasFlickerOnElement(page, "first"));
    screen.tap("first");
    wait(1);

    // The flow waiting for missing is still within its three seconds here. Waiting 4 more goes
    // past that limit, so a flow that had survived would have added fail to the outcome.
    RequirementFlow::RequireRmlButton("second");
    wait(4);
    EXPECT_TRUE(hasFlickerOnElement(page, "second"));
    EXPECT_EQ(outcome, "");
}

TEST_F(FlowStepsTest, ClosingTheLastStepsDocumentEndsTheFlowSilently) {
    const auto openClosingPage = [&] {
        const Ref<UIDocument> page = screen.openMarkup("<div id='leave'/>");
        // The handler captures a plain pointer, since a Ref stored in the page's own listener
        // would make the page hold itself.
        page->GetElementById("leave")->BindEvent("click", [page = page.get()](rml::Event&) { page->Close(); });
    };
    openClosingPage();
    start({ElementStep("leave")});
    wait(0.5);
    screen.tap("leave");
    wait(1);
    EXPECT_EQ(outcome, "");

    screen.openMarkup("<div id='next'/>");
    // The page to leave opens on top of next. Closing it is no end here because a step remains,
    // and that step clicks next by itself, so no tap follows.
    openClosingPage();
    start({ElementStep("leave"), AutoClickAction::ElementStep("next")});
    wait(0.5);
    screen.tap("leave");
    wait(1.5);
    EXPECT_EQ(outcome, "success");
}

TEST_F(FlowStepsTest, ARequirementTextComesBeforeItsCallback) {
    int calls = 0;
    // The callback hangs on the button named by the member pointer. With a text it waits for that
    // button; without one it runs straight away and no popup opens.
    const auto show = [&](std::string_view text) {
        RequirementListUtil::ShowRequirementIfHasText("building_unmet_req", text, "icon_hammer.svg",
                                                      &RequirementFlow::ButtonCallbacks::on_goto, [&] { ++calls; });
        client.frame();
    };
    show("");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(screen.isOpen("requirement_popup.rml"));

    show("requirements_queue_full");
    EXPECT_EQ(screen.text("message"), "Your builders are busy");
    EXPECT_FALSE(screen.isVisible("on_sales"));
    screen.tap("on_goto");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(screen.isOpen("requirement_popup.rml"));
}

} // namespace
} // namespace veldrane
