/*
 * Runs the timer widgets on one small page, moving the client's clock by hand and checking the
 * texts, classes and widths they write, and the ends they report through `note`. Countdowns take
 * the seconds left, while time bars take absolute start and end times, which the tests build from
 * `now`. Most results of `make` are dropped, so those timers have to live on without being held.
 */
#include "WidgetFixture.h"
#include "framework/ui/widgets/text/LabelAlt.h"
#include "framework/ui/widgets/text/RotatingText.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "framework/ui/widgets/timers/CountDownTimerFlash.h"
#include "framework/ui/widgets/timers/PlainTimer.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "framework/ui/widgets/timers/TimePanel.h"
#include "framework/ui/widgets/timers/TimerCrossFadeText.h"
#include "platform/app/Clock.h"

namespace veldrane {
namespace {

class TimersTest : public WidgetFixture {
protected:
    // The base fixture's client and screen exist before this member is set, and `holder` below is
    // looked up in the page, so it has to stay after it.
    Ref<UIDocument> page = screen.openMarkup("<div id='holder'><span id='time'/></div>"
                                             "<component id='bar' src='time_bar'/>"
                                             "<component id='panel' src='time_panel'/>");
    Ref<rml::Element> holder = screen.find("holder");
    double now = platform::Clock::GetInstance().getServerTime();
};

TEST_F(TimersTest, ACountdownRunsUnheldAndEndsOnce) {
    make<CountDownTimer>(holder, 3, note("end"), "in %s");
    EXPECT_EQ(screen.text("time"), "in 00:03");
    client.advance(5);
    // Two seconds past the end the text stays at zero, and the end is reported once.
    EXPECT_EQ(screen.text("time"), "in 00:00");
    EXPECT_EQ(calls, Texts{"end"});
}

TEST_F(TimersTest, NoTimeLeftEndsAtOnceAndUnloadingEndsSilently) {
    make<CountDownTimer>(holder, 0, note("common"));
    make<CountDownTimerFlash>(holder, -1, note("flash"));
    const auto plain = make<PlainTimer>(nullptr, 0, note("plain"));
    make<TimeBar>(screen.find("bar"), now - 9, now - 1, TimeBarOptions{.onEnds = note("bar")});

    // Held weakly, to show that nothing keeps the timer alive once its page is gone.
    const Weak<CountDownTimer> countdown = make<CountDownTimer>(holder, 2, note("late"));
    make<CountDownTimerFlash>(holder, 2, note("late"));
    make<TimeBar>(screen.find("bar"), now, now + 2, TimeBarOptions{.onEnds = note("late")});
    page->Close();
    client.advance(4);
    // The timers that started with no time left still report, in the order they were made,
    // although their page was closed before the clock was moved. Those with two seconds left end
    // without a word.
    EXPECT_EQ(calls, (Texts{"common", "flash", "plain", "bar"}));
    EXPECT_TRUE(countdown.expired());
}

TEST_F(TimersTest, NoTimeLeftEndsInTheNextFrameSoThatAnEndMayStartAgain) {
    int ends = 0;
    // Starts a new timer from its own end. Were the end called inside `make`, this would recurse
    // and `ends` would be past 0 before the first frame; the limit of 100 keeps such a failure
    // finite.
    std::function<void()> again = [&] {
        if (++ends < 100)
            make<CountDownTimer>(holder, 0, again);
    };
    make<CountDownTimer>(holder, 0, again);
    const auto restarted = make<CountDownTimer>(holder, 5, note("restarted"));
    // Setting a running timer to zero follows the same rule as starting one there: the text
    // changes now, the end comes with the next frame.
    restarted->setTimerTime(0);
    make<CountDownTimerFlash>(holder, 0, note("flash"));
    make<PlainTimer>(nullptr, 0, note("plain"));
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(calls, Texts{});
    EXPECT_EQ(screen.text("time"), "00:00");
    client.frame();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(calls, (Texts{"restarted", "flash", "plain"}));
    client.frame();
    // A timer started during a frame waits for the one after, so `ends` grows by one a frame.
    EXPECT_EQ(ends, 2);
}

TEST_F(TimersTest, TheLastMinuteBlinks) {
    // From 60 seconds down, the cases fit red on even and white on odd seconds, after rounding:
    // 59.6 counts as 60 and is red, 59.4 as 59 and is white. 62 is even too, but above the limit.
    for (const auto& [seconds, style] : {std::pair(62.0, "timer_text_white"),
                                         {60.0, "timer_text_red"},
                                         {59.4, "timer_text_white"},
                                         {59.6, "timer_text_red"}}) {
        make<CountDownTimerFlash>(holder, seconds);
        EXPECT_EQ(screen.find("time")->GetClassNames(), style) << seconds;
    }
}

TEST_F(TimersTest, ATimeBarFollowsAnEarlierEnd) {
    const auto bar = make<TimeBar>(screen.find("bar"), now, now + 300,
                                   TimeBarOptions{.onEnds = note("end"), .progressBarClass = "a"});
    bar->setTimerProgress("b");
    EXPECT_EQ(screen.find("time_progress")->GetClassNames(), "b");
    bar->updateTimeBar(now, now + 270);
    client.skip(30.01);
    EXPECT_EQ(screen.text("timerbar_info"), "04:00");
    // The bar keeps its first length of 300 seconds: with 239.99 left, about 60 of 300 are gone,
    // which gives 20%. Measured against the new 270, it would be about 11%.
    EXPECT_NEAR(screen.find("time_progress")->GetNumberProperty("width"), 20, 0.01);
    // Passes the end by a hundredth of a second; the next skip shows that the end is not reported
    // again and the width stays at 100%.
    client.skip(240);
    client.skip(60);
    EXPECT_EQ(screen.find("time_progress")->GetAttribute("style"), "width: 100%;");
    EXPECT_EQ(calls, Texts{"end"});
    EXPECT_FALSE(bar->getElement());
}

TEST_F(TimersTest, TextsTakeTurns) {
    const std::vector<TimerCrossFadeText::Provider> providers = {[] { return "one"; }, [] { return "two"; }};
    const auto fader = make<TimerCrossFadeText>(screen.find("time"), providers);
    EXPECT_EQ(screen.text("time"), "one");
    client.advance(1.5);
    EXPECT_EQ(screen.text("time"), "two");
    client.advance(2);
    EXPECT_EQ(screen.text("time"), "one");
    // Closed because the label below writes to the same element.
    fader->close();

    make<LabelAlt>(holder, Texts{"btn_yes", "btn_no"});
    client.advance(2);
    EXPECT_EQ(screen.text("time"), "No");
    client.advance(4);
    EXPECT_EQ(screen.text("time"), "Yes");

    const std::vector<RotatingTextConfig> sources = {
        {.getText = [] { return "a"; }, .cycles = 2},
        {.getText = [] { return "hidden"; }, .canShow = [] { return false; }},
        {.getText = [] { return "b"; }},
    };
    const auto rotation = make<RotatingText>(sources, [this](const std::string& text) { calls.push_back(text); });
    client.advance(5.5);
    // "a" takes two turns and is reported on both, the source that may not show is passed over,
    // and after "b" the round starts again.
    EXPECT_EQ(calls, (Texts{"a", "a", "b", "a"}));
}

TEST_F(TimersTest, ATierWhoseFeatureIsOffShowsAsNone) {
    TimePanel::Tier tier = {
        .name = "btn_yes", .panel_style = "p", .real_time_label_style = "x", .icon = "icon_info.svg"};
    TimePanel::SetupTimePanel(screen.find("panel"), {"02:00", "01:00", tier});
    EXPECT_EQ(screen.text("panel"), "Yes 02:00 01:00");
    EXPECT_EQ(screen.find("real_time_label")->GetClassNames(), "vertical_align green_text x");
    // The update has to undo what the setup put in place: the title is hidden, the panel's class
    // emptied and the tier's icon replaced by the clock.
    tier.isFeatureEnabled = false;
    TimePanel::UpdateTierDisplay(screen.find("panel"), tier);
    EXPECT_FALSE(screen.isVisible("title"));
    EXPECT_EQ(screen.find("c_time_panel")->GetClassNames(), "");
    EXPECT_EQ(screen.find("time_icon")->GetAttribute("src"), "clock_icon.png");
}

} // namespace
} // namespace veldrane
