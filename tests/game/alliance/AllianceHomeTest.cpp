/*
 * Covers what surrounds the alliance's home page: the leave and join popups, the choice of
 * statistics, the rows behind the tabs, trade sliders, creature streaks and the gift level bar.
 * Some tests call the helpers directly, others tap through an open screen and watch the scripted
 * server. The fixture logs a player in without an alliance, so a test that needs one pushes the
 * alliance message itself and runs frames before opening the page.
 */
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceCreatureStreak.h"
#include "game/alliance/AlliancePopup.h"
#include "game/alliance/screens/AllianceHomeVariants.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace veldrane {
namespace {

/// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
void shoot(const std::string& name) {
    // Without the variable nothing is saved, so an ordinary run leaves no pictures behind and no
    // check depends on them.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

class AllianceHomeTest : public testing::Test {
protected:
    AllianceHomeTest() {
        client.server().logIn();
        syncPlainPlayer();
    }

    TestClient client{{.game = true}};
};

TEST_F(AllianceHomeTest, LeavingAsksFirstAndTheJoinPopupLeadsToTheAlliancePages) {
    client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    client.frames(2);
    Screen screen(client);
    screen.open("alliance.rml");
    client.frames(2);
    screen.tap("leave_button");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("alliance_leave_alliance.rml"));
    shoot("alliance_leave_popup");
    // Cancelling closes the popup without a request. The second round confirms, so the final count
    // of 1 belongs to that tap and not to the button that opened the popup.
    screen.tap("cancel");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("alliance_leave_alliance.rml"));
    EXPECT_EQ(client.server().count("alliance/leave_alliance"), 0);
    screen.tap("leave_button");
    client.frames(2);
    screen.tap("leave");
    client.frames(2);
    EXPECT_EQ(client.server().count("alliance/leave_alliance"), 1);

    // The reason passed in selects the text: coming from a creature shows the creature's
    // description.
    AlliancePopup::show(AlliancePopup::kShowFromCreature);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("alliance_joinalliance_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("alliance_joinalliance_body_creature"));
    shoot("alliance_join_popup");
    screen.tap("find");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("alliance_joinalliance_popup.rml"));
}

TEST_F(AllianceHomeTest, StatisticsFollowTheirFeatures) {
    EXPECT_TRUE(AllianceStatsHelper::shouldShow("alliance_stats_heroes_lost"));
    // The two features work in opposite directions: this one hides a statistic that is shown by
    // default, while the vassal feature reveals one that is hidden by default.
    setFeature("HideMemorialButtonFeature");
    EXPECT_FALSE(AllianceStatsHelper::shouldShow("alliance_stats_heroes_lost"));
    EXPECT_FALSE(AllianceStatsHelper::shouldShow("alliance_stats_vassal_owned"));
    setFeature("RuinVassalFeature");
    EXPECT_TRUE(AllianceStatsHelper::shouldShow("alliance_stats_vassal_owned"));
    EXPECT_TRUE(AllianceStatsHelper::shouldShow("alliance_stats_power"));
}

TEST_F(AllianceHomeTest, TheDataSourceKeepsRowsOnlyForItsTabs) {
    AllianceDataSource source;
    // A row for a tab that was never added is dropped silently, so tabs have to be added before
    // their rows.
    source.addSet("1", 5, {}, "members");
    EXPECT_FALSE(source.getData("1", "members")) << "never added";
    source.add("members", {}, {}, true, false);
    source.addSet("1", 5, "row", "members");
    EXPECT_EQ(source.getData("1", "members"), Value(5));
    EXPECT_EQ(source.getDom("1", "members"), Value("row"));
    EXPECT_TRUE(source.get("members")->pagination);
    source.removeSet("1", "members");
    EXPECT_FALSE(source.getData("1", "members"));
    source.addSet("2", 6, {}, "members");
    // Adding a tab under an existing name replaces it together with its rows; row "2" is lost.
    // Code that wants to keep the rows must not add the tab twice.
    source.add("members", {}, {}, false, true);
    EXPECT_FALSE(source.getData("2", "members")) << "adding again starts the tab anew";
}

TEST_F(AllianceHomeTest, ATradeRowCarriesItsIndexAndShowsTiersOnlyWithTheFeature) {
    const StaticData* wood = StaticData::FindClass("Currency")->GetByUID("cur_wood");
    ASSERT_TRUE(wood);
    // The index 2 ends up in the element ids and in the arguments of the handlers, which ties a
    // slider to its text field. The cap of 900 becomes the slider's maximum, and the missing
    // amount becomes 0.
    const std::string plain =
        AllianceTradeDetailsVariant::getTradeSliderRML({.index = 2, .resource = wood, .resource_cap = 900}).str();
    for (const char* part :
         {"id='slider_2'", "max='900'", "onchange='updateSliderInput(2)'", "id='slider_text_2'",
          "value='0' onclick='clickText(2)'", "id='cap_text_2' class='cap invisible'", "class='tax invisible'"})
        EXPECT_NE(plain.find(part), std::string::npos) << part;
    const std::string tiered = AllianceTradeDetailsVariant::getTradeSliderRML(
                                   {.index = 2, .resource = wood, .amount_text = "40", .is_tiered_feature = true})
                                   .str();
    EXPECT_NE(tiered.find("value='40'"), std::string::npos);
    // Cap and tax are present in both forms of the row. The tiered feature merely removes the
    // class that hides them, so the word must not occur anywhere.
    EXPECT_EQ(tiered.find("invisible"), std::string::npos);
}

TEST_F(AllianceHomeTest, AStreakCountsForItsCreatureUntilItLapsesAndItsBonusGrows) {
    const Fields creature(Value{{"province_id", 3}, {"creature_id", 17}});
    EXPECT_EQ(AllianceCreatureStreak::getCurrentAttackStreak(creature).count, 0) << "no streak yet";
    // The streak began 3599 whole seconds ago, rounded down by less than one more. It still counts
    // now, and the 2.5 seconds added below carry it past 3600, where it has lapsed.
    const double started = std::floor(serverTime()) - 3599;
    syncRecord("AllianceCreatureStreak", "1",
               {{"pve_streak", 4},
                {"pve_streak_time", started},
                {"pve_streak_province_id", 3},
                {"pve_streak_creature_id", "17"}});
    const AllianceCreatureStreak::Streak streak = AllianceCreatureStreak::getCurrentAttackStreak(creature);
    EXPECT_EQ(streak.count, 4);
    EXPECT_EQ(streak.time, started);
    EXPECT_EQ(
        AllianceCreatureStreak::getCurrentAttackStreak(Fields(Value{{"province_id", 3}, {"creature_id", 18}})).count,
        0);
    client.advance(2.5);
    EXPECT_EQ(AllianceCreatureStreak::getCurrentAttackStreak(creature).count, 0) << "lapsed";

    // The values fit steps that start at 0.15 and grow by 0.01: three attacks give 0.15 + 0.16 +
    // 0.17 = 0.48, and ten give 1.5 + 0.45 = 1.95. The tolerance absorbs the rounding of the sums.
    EXPECT_NEAR(AllianceCreatureStreak::calcBonus(1), 0.15, 1e-9);
    EXPECT_NEAR(AllianceCreatureStreak::calcBonus(3), 0.48, 1e-9);
    EXPECT_NEAR(AllianceCreatureStreak::calcBonus(10), 1.95, 1e-9);
}

TEST_F(AllianceHomeTest, TheGiftLevelBarFollowsTheAllianceAndStaysFullWithoutASpan) {
    // Pushes an update while the page stays open, so the bar must follow without being reopened.
    // The start is held at 0, which makes the width progress / end: 250 of 500 gives 50%.
    const auto levelAt = [&](double progress, double end) {
        client.server().pushEvent(
            "EVENT_ALLIANCE_UPDATE",
            {{"gift_level_progress", progress}, {"gift_level_start", 0}, {"gift_level_end", end}});
        client.frames(2);
    };
    client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    client.frames(2);
    Screen screen(client);
    screen.open("alliance.rml");
    client.frames(2);
    levelAt(250, 500);
    EXPECT_EQ(screen.find("progress")->GetProperty("width"), "50%");
    EXPECT_EQ(screen.text("point_ratio"), "") << "this build does not spell out the points";
    levelAt(0, 500);
    EXPECT_EQ(screen.find("progress")->GetProperty("width"), "0%");
    levelAt(500, 500);
    EXPECT_EQ(screen.find("progress")->GetProperty("width"), "100%");
    // Start and end are both 0 here, so there is no span to divide by; the bar is shown full
    // instead.
    levelAt(10, 0);
    EXPECT_EQ(screen.find("progress")->GetProperty("width"), "100%") << "no span, a full bar";
}

} // namespace
} // namespace veldrane
