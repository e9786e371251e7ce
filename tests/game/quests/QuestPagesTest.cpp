/*
 * Drives the quest pages and the quest bar the way a player would: a test pushes server records,
 * opens a page or shows the bar, taps an element and then checks the outgoing request, the rows
 * and the toasts. Requests are held until the test answers or fails them, so the state before and
 * after a reply can be told apart. Records must be synced and a frame run before the screen is
 * read. Row elements carry the record's id in their own ids, which is how the tests find them.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/hud/GameAppDelegate.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/EmpireQuest.h"
#include "platform/rml/Element.h"
#include "platform/rml/ElementState.h"

#include <algorithm>
#include <tuple>

namespace veldrane {
namespace {

class QuestPagesTest : public CitySceneFixture {
protected:
    // Creates the quest controller before the test body runs, so it already exists when the first
    // record is synced.
    QuestPagesTest() { UlvQuestController::GetInstance(); }
};

/// The toasts that tell what a claim paid.
std::vector<const Toast*> paidToasts(const std::vector<Toast>& toasts = Toasts::getToasts()) {
    // The pointers lead into the list that was passed in, so use the result at once: clearing or
    // changing the toasts leaves them dangling.
    std::vector<const Toast*> paid;
    // Matches on the untranslated key, so the count does not depend on the language or on whether
    // the toast has been drawn yet.
    for (const Toast& toast : toasts)
        if (toast.unlocalized_title == "quest_reward_received")
            paid.push_back(&toast);
    return paid;
}

TEST_F(QuestPagesTest, TheStoryPageClaimsACompletedQuestAndARefusalChangesNothing) {
    // Complete (status 2) but not yet claimed is the state in which the row's action sends a
    // claim.
    syncRecord("empire_quest", "1002", {{"status", 2}, {"claimed", 0}});
    pushDocument("empire_quest.rml");
    client.frames(2);
    ASSERT_TRUE(screen.find("quest_1002"));
    screen.tap(screen.find("quest_1002")->GetElementById("action"));
    ScriptedRequest& claim = request("quest/claim_empire_quest");
    EXPECT_EQ(claim.params["quest_id"_k].integer(), 1002);
    // The expected log line has to be announced before the failure that writes it.
    client.expectLog("quest_error_already_claimed");
    claim.fail("quest_error_already_claimed");
    client.frame();
    EXPECT_EQ(EmpireQuest::Get(1002)->claimed(), 0);
    EXPECT_TRUE(paidToasts().empty()) << "a refused claim is told as paid";
    EXPECT_TRUE(screen.find("quest_1002"));

    // The row leaves when the record says claimed, with no reply to a request involved; the page
    // stays open and follows the record by the next frame.
    syncRecord("empire_quest", "1002", {{"claimed", 1}});
    client.frame();
    EXPECT_FALSE(screen.find("quest_1002"));
}

/// While a lesson leads, a claim that it has the player make is paid without a toast over the lesson, as an event
/// quest's is; once it has ended, the next claim is told again.
TEST_F(QuestPagesTest, AClaimDuringALessonIsPaidWithoutAToast) {
    struct Lesson final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    // Replaces the installed tutorial hooks with ones that report a running lesson. The plain
    // hooks must go back in before the second claim, or that one would be silent too.
    Runtime::install<TutorialHooks, Lesson>();
    syncRecord("empire_quest", "1002", {{"status", 2}, {"claimed", 0}});
    syncRecord("empire_quest", "1012", {{"status", 2}, {"claimed", 0}});
    // Both quests have just become complete, which raises toasts of its own; let them pass and
    // empty the table before claiming.
    client.advance(10);
    Toasts::clearToastTable();
    pushDocument("empire_quest.rml");
    client.frames(2);
    ASSERT_TRUE(screen.find("quest_1002"));
    screen.tap(screen.find("quest_1002")->GetElementById("action"));
    request("quest/claim_empire_quest").answer();
    client.frame();
    EXPECT_TRUE(paidToasts().empty()) << "a toast over the lesson";

    Runtime::install<TutorialHooks>();
    ASSERT_TRUE(screen.find("quest_1012"));
    screen.tap(screen.find("quest_1012")->GetElementById("action"));
    request("quest/claim_empire_quest").answer();
    client.frame();
    EXPECT_EQ(paidToasts().size(), 1u);
}

/// A claim, from the story list, the quest bar or a done daily quest's row, is told once paid with the rewards that
/// its row wrote; a done daily quest shows them open above its Claim.
TEST_F(QuestPagesTest, EveryClaimTellsWhatItPaidAsItsRowWroteIt) {
    // The toast on the screen, drawn from the same markup as the row's rewards.
    const auto toastShown = [&] {
        // Half a second gives the toast time to appear. When no toast is up, or one with another
        // title, the result is an empty string, so the comparisons below fail instead of matching
        // a stranger.
        client.advance(0.5);
        const Ref<rml::Element> content = screen.find("toast_content");
        return content && screen.isVisible("toast_title") &&
                       screen.text("toast_title") == localize("quest_reward_received")
                   ? content->GetInnerRML().str()
                   : std::string();
    };
    // The quests' own toasts of their completion go by first.
    const auto done = [&](std::string_view id) {
        syncRecord("empire_quest", id, {{"status", 2}, {"claimed", 0}});
        client.advance(10);
        Toasts::clearToastTable();
    };
    done("1002");
    pushDocument("empire_quest.rml");
    client.frames(2);
    ASSERT_TRUE(screen.find("quest_1002"));
    // Copied before the tap, since the row may be gone once the claim is paid.
    const std::string written = screen.find("quest_1002")->GetElementById("rewards")->GetInnerRML().str();
    ASSERT_NE(written.find("<img"), std::string::npos) << written;
    screen.tap(screen.find("quest_1002")->GetElementById("action"));
    EXPECT_TRUE(paidToasts().empty()) << "told before the kingdom paid";
    request("quest/claim_empire_quest").answer();
    client.frame();
    ASSERT_EQ(paidToasts().size(), 1u);
    // The toast must repeat the row's rewards markup exactly, not merely show the same items.
    EXPECT_EQ(toastShown(), written);
    // Emptied after each claim so that the next count of 1 can only come from the next claim.
    Toasts::clearToastTable();
    popDocument();
    client.advance(5);

    // The bar's claim of the same kind of quest.
    done("1012");
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    // The bar is pointed at a completed, unclaimed quest, so tapping it sends a claim; for an
    // unfinished quest the same tap leads towards the building.
    callScript(bar, "setQuestTo", "quest_upgrade_stronghold_3");
    client.frames(2);
    screen.tap("quest_bar");
    request("quest/claim_empire_quest").answer();
    client.frame();
    ASSERT_EQ(paidToasts().size(), 1u);
    // No row is open to compare with here, so an image in the toast is all that is checked.
    EXPECT_NE(toastShown().find("<img"), std::string::npos);
    Toasts::clearToastTable();
    client.advance(5);

    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    syncRecord("daily_quest", "4", {{"id", 4}, {"quest_id", 2001}, {"status", 2}, {"quality", 3}});
    pushDocument("daily_quest.rml");
    client.frames(2);
    ASSERT_TRUE(screen.find("hide_4"));
    EXPECT_FALSE(screen.find("hide_4")->IsClassSet("hide")) << "the done quest's rewards are folded away";
    const std::string detail = screen.find("hide_4")->GetInnerRML().str();
    screen.shoot("daily_quest_done");
    screen.tap("claim_button_4");
    ScriptedRequest& claim = request("timed_quest/claim_quest");
    // The claim names the record's id, 4, and not the quest_id 2001, which several daily records
    // can share.
    EXPECT_EQ(claim.params["id"_k].integer(), 4);
    claim.answer();
    client.frame();
    ASSERT_EQ(paidToasts().size(), 1u);
    const std::string told = toastShown();
    EXPECT_NE(told.find("<img"), std::string::npos) << told;
    // The unfolded block can hold more than the rewards, so the toast's markup has to be found
    // within it, not equal to it.
    EXPECT_NE(detail.find(told), std::string::npos) << "the toast: " << told << "\nthe row: " << detail;
    screen.shoot("daily_quest_claim_toast");
}

TEST_F(QuestPagesTest, TheBottomBarsQuestPageIsTheStoryPageWithItsRows) {
    syncRecord("empire_quest", "1002", {{"status", 2}, {"claimed", 0}});
    pushDocument("quests_root.rml");
    client.frames(2);
    EXPECT_TRUE(screen.find("quest_1002"));
    EXPECT_TRUE(screen.find("story_tab")->IsClassSet("selected"));
    EXPECT_FALSE(screen.isVisible("empty"));
}

TEST_F(QuestPagesTest, TheStoryPageShowsTheAlliancesTabAsTheDailyPageDoesAndItOpensTheAlliancesQuests) {
    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    pushDocument("empire_quest.rml");
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("alliance_tab")) << "no alliance, no alliance's quests";
    EXPECT_FALSE(screen.isVisible("vip_tab"));

    // A member is handed the alliance's quests: both pages name their tab, and the story page's leads to them.
    syncRecord("alliance_quest", "9", {{"id", 9}, {"quest_id", 2101}, {"status", 0}, {"quality", 2}});
    // The page is already open: one frame after the record arrives is enough for the tab to show.
    client.frame();
    EXPECT_TRUE(screen.isVisible("alliance_tab"));
    EXPECT_FALSE(screen.isVisible("vip_tab"));
    screen.tap("alliance_tab");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("daily_quest.rml"));
    EXPECT_TRUE(screen.find("alliance_tab")->IsClassSet("selected"));
    EXPECT_TRUE(screen.find("start_button_9")) << "the alliance's quest on the page it opened";
}

TEST_F(QuestPagesTest, TheDailyPageStartsAQuestAndShowsItRunning) {
    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    // Both records use quest 2001, so only their ids keep the rows and buttons apart.
    syncRecord("daily_quest", "4", {{"id", 4}, {"quest_id", 2001}, {"status", 0}, {"quality", 3}});
    syncRecord("daily_quest", "5", {{"id", 5}, {"quest_id", 2001}, {"status", 0}, {"quality", 1}});
    pushDocument("daily_quest.rml");
    client.frames(2);
    ASSERT_TRUE(screen.find("start_button_4"));
    EXPECT_FALSE(screen.isVisible("refresh_footer")) << "no refresh item, no empty footer";
    screen.tap("start_button_4");
    EXPECT_EQ(request("timed_quest/start_quest").params["id"_k].integer(), 4);
    // The start request is left unanswered; it is the synced record with its start and end times
    // that turns the row into a running one.
    syncRecord("daily_quest", "4", {{"status", 1}, {"starts", serverTime()}, {"ends", serverTime() + 30}});
    client.frame();
    EXPECT_FALSE(screen.find("start_button_4"));
    EXPECT_TRUE(screen.find("4"));
    EXPECT_EQ(screen.text("quest_time_4"), "Under way: 00:30");
    client.advance(10);
    // 30 seconds less 10 leaves about 20, and the prefix accepts anything from 00:20 to 00:29.
    EXPECT_TRUE(screen.text("quest_time_4").starts_with("Under way: 00:2")) << "the time counts down";

    // The other quest waits for the running one: its Start says so and asks for nothing.
    ASSERT_TRUE(screen.find("start_button_5"));
    EXPECT_EQ(screen.text("start_button_5"), "Start");
    EXPECT_TRUE(screen.find("start_button_5")->IsClassSet("disabled"));
    screen.tap("start_button_5");
    client.frame();
    // The one request counted is quest 4's from above; the tap on the disabled button added none.
    EXPECT_EQ(client.server().count("timed_quest/start_quest"), 1);
}

TEST_F(QuestPagesTest, TheDailyRowsPutTheClaimableFirstThenTheRunningThenTheFinestWaiting) {
    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    // id, status, quality: two waiting of one quality, a finer one waiting, one running and one done.
    const std::tuple<int, int, int> quests[] = {{7, 0, 2}, {3, 0, 2}, {5, 0, 6}, {9, 1, 1}, {8, 2, 1}};
    for (const auto& [id, status, quality] : quests) {
        Value fields = {{"id", id}, {"quest_id", 2001}, {"status", status}, {"quality", quality}};
        // Only the running quest has a start and an end; here it ends a minute from now.
        if (status == 1) {
            fields.set("starts"_k, serverTime());
            fields.set("ends"_k, serverTime() + 60);
        }
        syncRecord("daily_quest", std::to_string(id), fields);
    }
    pushDocument("daily_quest.rml");
    client.frames(2);
    std::vector<std::string> rows;
    for (const Ref<rml::Element>& cell : screen.visibleWithClass("content_table_cell"))
        rows.push_back(cell->GetId());
    // Status outranks quality: 8 is done and 9 is running, so both lead despite quality 1. Among
    // the waiting, 5 comes first with quality 6, then 3 and 7 tie at quality 2 and the lower id
    // wins, although 7 was synced first.
    EXPECT_EQ(rows, (std::vector<std::string>{"8", "9", "5", "3", "7"}));
    EXPECT_EQ(screen.text("tap_hint"), localize("quests_tap_for_task")) << "the row names its quality only";

    // A tap on a row opens its task.
    ASSERT_TRUE(screen.find("hide_5"));
    EXPECT_TRUE(screen.find("hide_5")->IsClassSet("hide"));
    screen.tap("5");
    client.frame();
    EXPECT_FALSE(screen.find("hide_5")->IsClassSet("hide"));
}

TEST_F(QuestPagesTest, TheQuestBarShowsTheRecommendedQuestAndLeadsToItsBuilding) {
    syncRecord("empire_quest", "1001", {{"status", 2}, {"claimed", 1}});
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    ASSERT_TRUE(bar);
    // As the city's flags ask for it in the game.
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    client.frame();
    ASSERT_TRUE(bar->IsShown());
    EXPECT_EQ(screen.text("quest_name"), localize("quest_build_logcamp"));
    screen.tap("quest_bar");
    client.advance(1.5);
    // Asks the bar's own script which quest the tap picked; the building itself is not checked.
    EXPECT_EQ(callScript(bar, "getClickedQuestUID").text(), "quest_build_logcamp");
}

/// A name too long for the bar ends in an ellipsis within its own box, clear of the bar's Claim.
TEST_F(QuestPagesTest, TheQuestBarCutsALongNameWithAnEllipsisBeforeItsClaim) {
    syncRecord("empire_quest", "1012", {{"status", 2}, {"claimed", 0}});
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    ASSERT_TRUE(bar);
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    callScript(bar, "setQuestTo", "quest_upgrade_stronghold_3");
    client.frames(2);
    const std::string name = localize("quest_upgrade_stronghold_3");
    ASSERT_EQ(screen.text("quest_name"), name);
    ASSERT_EQ(screen.text("quest_state"), localize("quests_claim"));
    screen.shoot("quest_bar_long_name");

    const Ref<rml::Element> shown = screen.find("quest_name");
    std::string drawn;
    double right = 0;
    // A text may be drawn in several runs, so their texts are joined and the furthest right edge
    // among them is kept.
    for (const rml::TextRun& run : rml::boxOf(*shown).runs) {
        drawn += run.text;
        right = std::max(right, static_cast<double>(run.origin.x + run.width));
    }
    const std::string_view ellipsis = "\u2026";
    ASSERT_TRUE(drawn.ends_with(ellipsis)) << "the bar's name is cut without an ellipsis: " << drawn;
    // The ellipsis takes several bytes and size() counts bytes, so the whole character is cut off.
    // What remains must be the start of the full name: rfind from position 0 gives 0 only for a
    // prefix.
    EXPECT_EQ(name.rfind(drawn.substr(0, drawn.size() - ellipsis.size()), 0), 0u) << drawn;
    // Half a unit of slack allows for fractional text widths.
    EXPECT_LE(right, shown->GetClientWidth() + 0.5) << "the text runs past its box";
    const Ref<rml::Element> claim = screen.find("quest_state");
    // Measures from the name box's right edge to the Claim's left edge. A box at 40 that is 200
    // wide ends at 240, so a Claim at 243 passes and one at 242 does not.
    EXPECT_GT(claim->GetAbsoluteLeft() - (shown->GetAbsoluteLeft() + shown->GetClientWidth()), 2.0)
        << "no gap between the name and the Claim";
}

} // namespace
} // namespace veldrane
