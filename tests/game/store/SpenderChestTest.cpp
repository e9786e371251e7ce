/*
 * Drives the spender chests, multiplier chests and spending streak through a simulated game
 * client. A test syncs records as a server would send them, lets the client run and reads the
 * outcome from the static helpers or from the screen. The fixture supplies a player, the scenes
 * and a three-chest chain that several tests share. Requests wait at the scripted server until a
 * test takes and answers them, so the state between a tap and its answer can be checked too.
 * Timestamps are set relative to serverTime(), and a test crosses them by advancing or skipping
 * the client's clock.
 */
#include "framework/data/User.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderChestData.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/chests/screens/SpenderScreens.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using Helper = std::pair<int, int>;

// The client and the screen at the bottom are built, in that order, before the constructor's body
// runs, so the player is synced into a client that already exists.
class SpenderChestTest : public testing::Test {
protected:
    SpenderChestTest() {
        syncPlainPlayer();
        syncRecord("user", "1", {{"install_ts", serverTime() - 30 * 86400}});
        SceneManager::GetInstance().initializeManagedScenes();
    }

    /// Schedule 7, running for another two hours, with chests of 100, 200 and 300.
    void syncChain(double spent, int current = 1, const Value& more = {}) {
        // The schedule and the chain are separate records under the same key 7: this one says
        // whether anything runs now, the other what was spent. A start 60 seconds ago makes it run
        // from the first frame.
        syncRecord("SpenderSchedule", "7",
                   {{"start_ts", serverTime() - 60}, {"end_ts", serverTime() + 7200}, {"theme_id", 1}});
        // spent_gold counts from the chest in chest_id on, not from the start of the chain. 350 at
        // chest 1 fills 100 and 200 and leaves 50 for chest 3; 350 at chest 2 fills 200 and leaves
        // 150.
        Value chain{{"schedule_id", 7},
                    {"chest_id", current},
                    {"spent_gold", spent},
                    {"theme_id", 1},
                    {"end_ts", serverTime() + 7200},
                    {"chests_in_schedule",
                     {{"1",
                       {{"name", "spender_chest_1_name"},
                        {"unlock_gold", 100},
                        {"contents", Value::list({{{"cur_favor", 20}}})}}},
                      {"2", {{"name", "spender_chest_2_name"}, {"unlock_gold", 200}}},
                      {"3", {{"name", "spender_chest_3_name"}, {"unlock_gold", 300}}}}}};
        // Applied last, so a caller can add a field such as finished_schedule or replace a default
        // such as end_ts.
        for (const auto& [name, value] : more.fields())
            chain.set(name, value);
        syncRecord("EmpireSpenderChest", "7", chain);
        client.frame();
    }

    // Statuses of chests 1 to 3 in order. The argument has to match the chain's chest_id, since a
    // chest below it comes back as redeemed. The running schedule is looked up on each call, so a
    // call after the end sees that nothing runs.
    static std::vector<int> statuses(int redeemable) {
        std::vector<int> all;
        for (int n = 1; n <= 3; ++n)
            all.push_back(EmpireSpenderChestHelper::GetSpenderChestStatus(
                redeemable, n, ChestSpenderSchedule::GetRunningSchedule(), 7));
        return all;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

using Status = std::vector<int>;
constexpr int R = EmpireSpenderChestHelper::REDEEMED, U = EmpireSpenderChestHelper::UNLOCKED,
              L = EmpireSpenderChestHelper::LOCKED, E = EmpireSpenderChestHelper::EXPIRED;

// With 350 spent at chest 1 the amounts are 100, 200 and the remaining 50. A chest whose own price
// is covered counts as unlocked; the first one that falls short, here chest 3 with 50 of 300, is
// the first locked one.
TEST_F(SpenderChestTest, AmountsRollOverFromTheCurrentChestAndSetEachChestsStatus) {
    syncChain(350);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 1), 100);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 2), 200);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 3), 50);
    EXPECT_FALSE(EmpireSpenderChest::GetAmountSpent(7, 4)) << "no node under \"4\"";
    EXPECT_TRUE(EmpireSpenderChest::IsUnlocked(7, 1));
    EXPECT_TRUE(EmpireSpenderChest::IsUnlocked(7, 2));
    EXPECT_TRUE(EmpireSpenderChest::IsFirstLocked(7, 3));
    EXPECT_FALSE(EmpireSpenderChest::IsFirstLocked(7, 2));
    EXPECT_EQ(statuses(1), (Status{U, U, L}));
    EXPECT_TRUE(EmpireSpenderChest::IsAnyAvailable());
    EXPECT_TRUE(EmpireSpenderChest::IsAnyUnlocked());
    EXPECT_FALSE(EmpireSpenderChest::NeedsSynch());

    syncChain(300);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 3), 0) << "a roll-over that reaches exactly 0 stops";
    // Chest 2 is now the current one, so chest 1 is taken as paid in full and reports its price of
    // 100, although spent_gold no longer contains it. The 350 goes 200 to chest 2 and 150 to chest
    // 3.
    syncChain(350, 2);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 1), 100);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(7, 3), 150);
    EXPECT_EQ(statuses(2), (Status{R, U, L}));

    // Synced anew so that the end lies 7200 seconds from here; 7300 overshoots it by 100. The end
    // turns the locked chest into an expired one and leaves the two unlocked ones alone, which is
    // why the pages still show while nothing is available any more.
    syncChain(350);
    client.advance(7300);
    EXPECT_EQ(statuses(1), (Status{U, U, E})) << "after the end";
    EXPECT_TRUE(EmpireSpenderChest::HasExpired(7));
    EXPECT_TRUE(EmpireSpenderChest::ShowChestPages(7)) << "an unlocked chest still waits";
    EXPECT_EQ(EmpireSpenderChest::GetEndTs(7), 0) << "no schedule runs";
    EXPECT_FALSE(EmpireSpenderChest::GetFirstAvailable());
}

// The 1000 would pay for chests 2 and 3, 200 and 300, with gold to spare, so their locked status
// comes from finished_schedule alone. Chest 1 lies before the current chest and stays redeemed.
TEST_F(SpenderChestTest, AFinishedChainUnlocksNothingAndARunningScheduleWithoutAChainNeedsASync) {
    syncChain(1000, 2, {{"finished_schedule", true}});
    EXPECT_FALSE(EmpireSpenderChest::IsUnlocked(7, 2));
    EXPECT_FALSE(EmpireSpenderChest::ShowChestPages(7));
    EXPECT_EQ(statuses(2), (Status{R, L, L}));
    EXPECT_FALSE(EmpireSpenderChest::IsAnyAvailable());

    syncRecord("SpenderSchedule", "8", {{"start_ts", serverTime() - 1}, {"end_ts", serverTime() + 60}});
    client.frame();
    EXPECT_TRUE(EmpireSpenderChest::NeedsSynch());
}

TEST_F(SpenderChestTest, SchedulesPostTheirStartAndEnd) {
    std::vector<std::string> posted;
    const Connection observer = ZRNotificationCenter::GetInstance().addObserver(
        ChestSpenderSchedule::kStatusChangeNotification,
        [&posted](const Notification& notice) { posted.push_back(notice.userInfo["status"_k].text()); });
    // A schedule that arrives with its end already behind it posts the end and no start.
    syncRecord("SpenderSchedule", "3", {{"start_ts", serverTime() - 100}, {"end_ts", serverTime() - 1}});
    client.frame();
    EXPECT_EQ(posted, std::vector<std::string>{"End"});
    posted.clear();
    // Starts in 10 seconds and ends in 20: the first advance stops at 11 and the second at 21. The
    // vector is not cleared in between, so the last check covers the order too.
    syncRecord("SpenderSchedule", "4", {{"start_ts", serverTime() + 10}, {"end_ts", serverTime() + 20}});
    client.advance(11);
    EXPECT_EQ(posted, std::vector<std::string>{"Start"});
    client.advance(10);
    EXPECT_EQ(posted, (std::vector<std::string>{"Start", "End"}));
}

TEST_F(SpenderChestTest, RedeemSendsTheScheduleAndTheChainMovesOnWithTheAnswer) {
    syncChain(350);
    screen.open("spender_hub.rml");
    EXPECT_EQ(screen.text("chest_status_1"), "Unlocked");
    EXPECT_EQ(screen.text("chest_progress_3"), "50 / 300 Gold");
    // The picture sits inside the progress element ahead of the amounts and adds nothing to its
    // text, so the text check above would not notice a wrong one.
    const Ref<rml::Element> currency = screen.find("chest_progress_3")->GetFirstChild();
    ASSERT_TRUE(currency);
    EXPECT_EQ(currency->GetAttribute("src"), "icon_gold.svg") << "the picture of the currency that unlocks the chest";
    ASSERT_TRUE(screen.isVisible("redeem_btn"));
    screen.tap("redeem_btn");
    EmpireSpenderChest::Redeem(7, {});
    client.frame();
    EXPECT_EQ(client.server().count("spender_chest/redeem_rewards"), 1)
        << "a second tap before the answer sends nothing";
    ScriptedRequest& redeem = client.server().next("spender_chest/redeem_rewards");
    EXPECT_EQ(redeem.params["schedule_id"_k].integer(), 7);
    // The second argument carries records that are synced with the answer. Chest 1 cost 100, so
    // 350 at chest 1 becomes 250 at chest 2, and chest 3 still has 250 - 200 = 50. The answer
    // names two fields; the rest of the chain, such as the price of 300, stays as it was synced
    // before.
    redeem.answer({}, {{"EmpireSpenderChest", {{"7", {{"chest_id", 2}, {"spent_gold", 250}}}}}});
    client.frame();
    EXPECT_EQ(screen.text("chest_status_1"), "Redeemed");
    EXPECT_EQ(screen.text("chest_progress_3"), "50 / 300 Gold");
    EXPECT_TRUE(screen.isOpen("spender_contents_popup.rml")) << "what was collected";
}

TEST_F(SpenderChestTest, TheHotkeyShowsUnlockedArtAndATapSyncsOnceAndOpensTheHubEvenAfterAnError) {
    SpenderRewardHotkey& hotkey = SpenderRewardHotkey::getInstance();
    hotkey.setTopLevelVisibility(true);
    syncChain(350);
    ASSERT_TRUE(hotkey.isShown());
    EXPECT_EQ(hotkey.document()->GetElementById("image")->GetAttribute("src"), "spender_chest_unlocked.svg");
    EXPECT_FALSE(hotkey.document()->GetElementById("timer")->IsClassSet("hidden"));

    screen.tap(hotkey.document()->GetElementById("hotkey_container"));
    screen.tap(hotkey.document()->GetElementById("hotkey_container"));
    EXPECT_EQ(client.server().count("spender_chest/sync_new_spender_chest"), 1);
    // The sync refreshes the chain but is no condition for the hub: after the failed answer it
    // opens with the chain that the client already has.
    client.server().next("spender_chest/sync_new_spender_chest").fail("error_request_failed");
    client.advance(0.5);
    EXPECT_TRUE(screen.isOpen("spender_hub.rml")) << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("top_title"), "Spender Rewards");
}

TEST_F(SpenderChestTest, TheHotkeyWaitsOutANewPlayersFirstHoursAndTheHubsGate) {
    // The period is in seconds: 7200 against an install 3600 seconds ago leaves 3600 to wait, and
    // the advance of 3601 passes that. The chain ends 7200 seconds after its sync, so it still
    // runs by then and can be shown.
    setConstant("USER", "HIDE_SPENDER_CHEST_DURATION_FOR_NEW_USER", "7200");
    syncRecord("user", "1", {{"install_ts", serverTime() - 3600}});
    SpenderRewardHotkey& hotkey = SpenderRewardHotkey::getInstance();
    hotkey.setTopLevelVisibility(true);
    syncChain(0);
    EXPECT_FALSE(hotkey.isShown());
    client.advance(3601);
    EXPECT_TRUE(hotkey.isShown()) << "the new-player period of two hours is over";
    EXPECT_EQ(hotkey.document()->GetElementById("image")->GetAttribute("src"), "spender_chest_locked.svg");

    setConstant("USER", "HIDE_SPENDER_CHEST_DURATION_FOR_NEW_USER", "0");
    syncRecord("user", "1", {{"install_ts", serverTime()}});
    hotkey.onScheduleAndChestUpdate();
    EXPECT_TRUE(hotkey.isShown()) << "no new-player period at all";

    setFeature("SpenderHubDisabledFeature");
    hotkey.onScheduleAndChestUpdate();
    EXPECT_FALSE(hotkey.isShown());
}

// Progress is the share of the way from the previous milestone to the next: score 2 between 1 and
// 3 gives (2 - 1) / (3 - 1) = 0.5. Equal milestones make that divisor 0, and the result is then 1
// or 0, by whether the score has reached them.
TEST_F(SpenderChestTest, TheStreakBarNeverDividesByZero) {
    EXPECT_EQ(EmpireSpenderStreak::GetProgress(), 0) << "no streak";
    EXPECT_FALSE(EmpireSpenderStreak::IsAvailable());
    const auto streak = [](double score, double prev, double next) {
        syncRecord("EmpireSpenderStreak", "1",
                   {{"streak_id", 1}, {"score", score}, {"prev_milestone", prev}, {"next_milestone", next}});
        return EmpireSpenderStreak::GetProgress();
    };
    EXPECT_EQ(streak(2, 1, 3), 0.5);
    EXPECT_EQ(streak(3, 3, 3), 1) << "equal milestones reached";
    EXPECT_EQ(streak(2, 3, 3), 0) << "equal milestones not reached";

    syncRecord("EmpireSpenderStreak", "1", {{"start_ts", serverTime() - 1}, {"end_ts", serverTime() + 100}});
    EXPECT_TRUE(EmpireSpenderStreak::IsAvailable());
    // The definition is a separate record with the same number 1, and its end_ts overrides the 100
    // seconds that the player's record still had. An end at the current moment already counts as
    // over.
    syncRecord("SpenderStreak", "1", {{"end_ts", serverTime()}});
    EXPECT_FALSE(EmpireSpenderStreak::IsAvailable()) << "the definition moved the window, to end now";
}

TEST_F(SpenderChestTest, InventoryChestsAreFetchedOnceForTheLatestCallerAndRedeemedWithAToast) {
    int first = 0, second = 0;
    EXPECT_TRUE(SpenderChestData::GetChests([&first] { ++first; }).empty());
    client.expectLog("Attempting to SyncAll from multiple sources!");
    // While the first fetch is under way a second one sends no request and returns false, but its
    // callback takes the place of the earlier one. The answer therefore calls second once and
    // first not at all.
    EXPECT_FALSE(EmpireInventorySpenderChest::SyncAll(nullptr, [&second](const Value&) { ++second; }));
    EXPECT_EQ(client.server().count("inventory_spender_chest/get_active_inventory_spender_chests"), 1);
    // Both chests ended a second ago. This one has 200 of 200 bought and stays listed, since it
    // can still be redeemed; the other has 10 of 200 and drops out.
    const Value chest{{"schedule_id", 7},
                      {"chest_id", 2},
                      {"title", "pi_speedup_60m_name"},
                      {"image", "chest.svg"},
                      {"end_ts", serverTime() - 1},
                      {"gold_purchased", 200},
                      {"gold_required", 200}};
    const Value ended{{"schedule_id", 7},
                      {"chest_id", 3},
                      {"end_ts", serverTime() - 1},
                      {"gold_purchased", 10},
                      {"gold_required", 200}};
    client.server()
        .next("inventory_spender_chest/get_active_inventory_spender_chests")
        .answer(Value::list({chest, ended}));
    client.frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    const std::vector<Value> listed = SpenderChestData::GetChests({});
    ASSERT_EQ(listed.size(), 1u) << "an ended chest is listed only when unlocked";
    EXPECT_EQ(SpenderChestData::GetLocalizedChestTitle("pi_speedup_60m_name"),
              SpenderChestData::GetLocalizedChestTitle("pi_speedup_60m"));

    SpenderChestData::UseSpenderChest({{"chest", chest}}, {});
    ScriptedRequest& redeem = client.server().next("inventory_spender_chest/redeem_chest");
    EXPECT_EQ(redeem.params["chest_id"_k].integer(), 2);
    redeem.answer(Value::list());
    client.frame();
    EXPECT_TRUE(SpenderChestData::GetChests({}).empty());

    // Adds up amounts by name over the contents and the bonus: a is 1 + 2 = 3, and b is 5 from the
    // contents plus 1 from the bonus, 6.
    const Value merged = EmpireInventorySpenderChest::ConvertContentsToPopupFormat(
        Value::list({{{"a", 1}}, {{"a", 2}, {"b", 5}}}), Value::list({{{"b", 1}}}));
    EXPECT_EQ(merged["a"_k].number(), 3);
    EXPECT_EQ(merged["b"_k].number(), 6);
}

TEST_F(SpenderChestTest, TheMultiplierIconShowsTheEventWhileItRunsAndThenReloadsWithTheChest) {
    setFeature("MultiplierChestFeature");
    const double now = serverTime();
    // The event and the chest are tied by event_id 77. The event ends after 30 seconds while the
    // chest expires after 3600, so the chest outlives its event and the icon has to change over
    // from one to the other.
    syncRecord("GameEventSolo", "77",
               {{"event_id", 77},
                {"event_type", GameEvents::kIsMultiplierChestEvent},
                {"province_ids", Value::list({1})},
                {"visible_ts", now - 10},
                {"start_ts", now - 10},
                {"end_ts", now + 30},
                {"public_tiers", 3},
                {"defined_tiers", 3}});
    // The returned list is not used. The category request must have been sent before next() can
    // take it below, so this call and the frame come first.
    GameEventSolo::GetAllSorted();
    client.frame();
    client.server().next("gameevents/get_category_per_expert_event").answer("kill_elite_3");
    syncRecord("MultiplierChest", "5",
               {{"event_id", 77},
                {"start_ts", now - 10},
                {"end_ts", now + 30},
                {"expire_ts", now + 3600},
                {"province_ids", Value::list({1})}});
    client.frame();
    MultiplierChestHelper::ShowIcons();
    ASSERT_TRUE(MultiplierChestHelper::GetCurrentVisibleEventIcon());
    EXPECT_TRUE(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetData()["event"_k].as<GameEventSolo>());

    ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventsStatusNotification,
                                             {{"event_id", 77}, {"event_status", 1}});
    EXPECT_TRUE(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetData()["event"_k].as<GameEventSolo>())
        << "a status other than the end changes nothing";
    client.skip(31);
    ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventsStatusNotification,
                                             {{"event_id", 77}, {"event_status", GameEvents::kGameEventsEnd}});
    const Ref<rml::Document> icon = MultiplierChestHelper::GetCurrentVisibleEventIcon();
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->GetData()["event"_k].as<GameEventSolo>());
    EXPECT_EQ(icon->GetData()["chest"_k].as<MultiplierChest>(), MultiplierChest::Get(5)) << "the chest after the event";
}

TEST_F(SpenderChestTest, EachChestThatAPurchaseUnlockedOpensItsOwnPopupInOrder) {
    // The contents of a chest and of its dynamic_chest are added up in one popup: 2 + 1 = 3, the
    // x3 looked for at the end. The second chest has empty contents and still gets its popup.
    EmpireInventorySpenderChest::ShowChestUnlockedPopups(
        {{"unlocked_inventory_spender_chests",
          Value::list({{{"title", "spender_chest_1_name"},
                        {"contents", Value::list({{{"pi_speedup_60m", 2}}})},
                        {"dynamic_chest", {{"contents", Value::list({{{"pi_speedup_60m", 1}}})}}}},
                       {{"title", "spender_chest_2_name"}, {"contents", Value::list()}}})}});
    client.frame();
    std::vector<std::string> titles;
    for (const std::string& name : screen.documents()) {
        if (name == "spender_reward_unlocked_popup.rml")
            titles.push_back(name);
    }
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(screen.text("title"), "Silver Chest") << "the second lies on top";
    screen.tap("ok_button");
    EXPECT_EQ(screen.text("title"), "Copper Chest");
    EXPECT_NE(screen.text("contents").find("x3"), std::string::npos) << "the bonus adds to the chest";
}

TEST_F(SpenderChestTest, MultiplierChestsShowInTheirProvincesWithinTheirWindows) {
    setFeature("MultiplierChestFeature");
    const double now = serverTime();
    syncRecord("MultiplierChest", "5",
               {{"event_id", 77},
                {"start_ts", now - 10},
                {"end_ts", now + 10},
                {"expire_ts", now + 20},
                {"province_ids", Value::list({1})},
                {"chests", Value::list({{{"contents", Value::list()}}})}});
    syncRecord("MultiplierChest", "6",
               {{"event_id", 78}, {"start_ts", now - 10}, {"expire_ts", now + 20}, {"province_ids", Value::list({2})}});
    client.frame();
    ASSERT_EQ(MultiplierChestHelper::GetVisibleChests().size(), 1u) << "chest 6 is offered in another province";
    const Ref<MultiplierChest> chest = MultiplierChestHelper::GetCurrentVisibleChest();
    EXPECT_FALSE(MultiplierChestHelper::GetChestNextTier(*chest));
    MultiplierChestHelper::ShowIcons();
    EXPECT_TRUE(MultiplierChestHelper::GetCurrentVisibleEventIcon());

    EXPECT_EQ(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetData()["chest"_k].as<MultiplierChest>(), chest);

    // Takes off what the frames above already used, so that the clock stands at exactly now + 10:
    // had they used 0.02 seconds, the skip would be 9.98. Both limits are inclusive, scoring up to
    // end_ts and buying up to expire_ts.
    client.skip(10 - (serverTime() - now));
    EXPECT_TRUE(chest->isScorable()) << "at exactly its end";
    client.skip(20 - (serverTime() - now));
    EXPECT_TRUE(chest->isPurchasable()) << "at exactly its expiry";
    EXPECT_FALSE(chest->isScorable());
}

TEST_F(SpenderChestTest, AClaimedMultiplierTierShowsWhatItGaveAndTheNextTierTakesItsPlace) {
    setFeature("MultiplierChestFeature");
    const double now = serverTime();
    syncRecord("MultiplierChest", "5",
               {{"event_id", 77},
                {"start_ts", now - 100},
                {"end_ts", now - 10},
                {"expire_ts", now + 3600},
                {"multiplier_scaler", 2},
                {"province_ids", Value::list({1})},
                {"chests", Value::list({{{"contents", Value::list({{{"cur_favor", 10}}})}},
                                        {{"contents", Value::list({{{"cur_favor", 20}}})}}})}});
    syncRecord("MultiplierChestUserState", "5", {{"next_chest_tier", 1}});
    client.frame();
    Popup::LoadModal(SpenderScreens::kMultiplierPage, {{"chest", MultiplierChest::Get(5)}});
    client.frame();
    screen.tap("claim_btn");
    ScriptedRequest& claim = client.server().next("multiplier_chest/claim_chest");
    EXPECT_EQ(claim.params["chest_tier"_k].integer(), 1);
    EXPECT_TRUE(screen.hasClass("claim_btn", RocketUtils::DISABLED_TAG)) << "one claim at a time";
    // The answer moves the player on to tier 2, but the popup must show the 10 that tier 1 gave.
    // Its contents therefore have to come from the tier that was claimed, not from the one that is
    // next once the answer is in.
    claim.answer({}, {{"MultiplierChestUserState", {{"5", {{"next_chest_tier", 2}}}}}});
    client.frames(2);
    screen.shoot("multiplier_claimed");
    ASSERT_TRUE(screen.isOpen(SpenderScreens::kContentsPopup));
    EXPECT_EQ(screen.text("title"), "Collected");
    EXPECT_NE(screen.text("contents").find("10"), std::string::npos);
    screen.tap("ok_button");
    screen.shoot("multiplier_next_tier");
    EXPECT_FALSE(screen.hasClass("claim_btn", RocketUtils::DISABLED_TAG));
    const Ref<rml::Element> tiers = screen.find("tiers");
    ASSERT_EQ(tiers->GetNumChildren(), 2u);
    EXPECT_TRUE(tiers->GetChild(0)->IsClassSet("locked"));
    EXPECT_TRUE(tiers->GetChild(1)->IsClassSet("unlocked")) << "the next tier is the one to claim";
}

// The bar does not start empty: it shows the head start plus the progress times what remains. With
// 60 percent and a progress of 0.25 that is 0.6 + 0.25 * 0.4 = 0.7, and full progress gives 1.
TEST_F(SpenderChestTest, TheStreakBarStartsFromItsHeadStartClampedToOneAndNinety) {
    EXPECT_DOUBLE_EQ(SalesFormatter::StreakBarShown(0), 0.6) << "60 without the constant";
    EXPECT_DOUBLE_EQ(SalesFormatter::StreakBarShown(0.25), 0.7);
    EXPECT_DOUBLE_EQ(SalesFormatter::StreakBarShown(1), 1);
    // At a progress of 0 the bar shows the head start alone, which makes the clamp visible: 0 is
    // raised to 1 percent, 95 is lowered to 90 and 30 passes through. These cases come last
    // because setConstant ends the default tested above.
    for (const auto& [fake, shown] : {std::pair{"0", 0.01}, {"95", 0.9}, {"30", 0.3}}) {
        setConstant("MISC", "IAP_STREAK_FAKE", fake);
        EXPECT_DOUBLE_EQ(SalesFormatter::StreakBarShown(0), shown) << fake;
    }
}

/// The meta-reward card's button, by what chest 1 of the schedule allows.
struct MetaRewardCase {
    const char* name;
    double spent;
    // With 2 here, chest 1 has already been redeemed.
    int current;
    /// The chain's own end has passed while its schedule still runs.
    bool chainEnded;
    // The localization key of the button's label, not the label itself.
    std::string_view text;
    bool collects;
    bool selectsTab;
};

// Takes the card through four states of chest 1: 350 at chest 2 is past it, 150 covers its price
// of 100, 50 does not, and 50 with the chain's end behind it is too late. A click then redeems,
// switches the tab or does nothing.
TEST_F(SpenderChestTest, TheMetaRewardButtonSaysWhatChestOneAllowsAndCollectsOrLeadsToTheUnlockingTab) {
    const MetaRewardCase cases[] = {
        {"redeemed", 350, 2, false, "spenderchest_collected", false, false},
        {"unlocked", 150, 1, false, "secretgift_collect_btn", true, false},
        {"locked", 50, 1, false, "sale_buy", false, true},
        {"expired", 50, 1, true, "gift_collect_expired_title", false, false},
    };
    constexpr std::string_view kView = R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo"><div id="collect_meta_2"/><div id="tap_meta_2"/><div id="treasure_contents_layout"/>
<div id="countdown_time"/><div id="buy_button"><span id="sale_buy_btn_recharge_claim"/></div></div>)";
    for (const MetaRewardCase& each : cases) {
        SCOPED_TRACE(each.name);
        // Replaces end_ts in the chain and leaves the schedule with two hours to run, so the
        // expired case rests on the chain's end alone.
        syncChain(each.spent, each.current, {{"end_ts", each.chainEnded ? serverTime() - 60 : serverTime() + 7200}});
        client.server().clear();
        const Ref<rml::Document> page = screen.openMarkup("<div id='cell'/>");
        SaleUIData record;
        record.fp_id = 40;
        record.view_rml = std::string(kView);
        const Ref<Watcher> tabState = make<Watcher>(Value{{"selected", 1}});
        SalesFormatter::formatMetaRewardSale(screen.find("cell"), record, tabState,
                                             {{"storefronttab_bundle", 2}, {"storefronttab_exclusive", 3}});
        // The sale is drawn in a document of its own, inside the first child of the cell. Its ids
        // have to be looked up there and not on the page.
        const Ref<rml::Element> frame = screen.find("cell")->GetFirstChild();
        const Ref<rml::Document> sale = frame ? frame->GetContentDocument() : nullptr;
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->GetElementById("collect_meta_2")->GetInnerText(), " 100  ") << "what unlocks chest 1";
        EXPECT_EQ(sale->GetElementById("tap_meta_2")->GetInnerText(), " 1 ") << "its one entry";
        EXPECT_EQ(sale->GetElementById("sale_buy_btn_recharge_claim")->GetInnerText(), localize(each.text));

        sale->GetElementById("buy_button")->Click();
        client.frame();
        EXPECT_EQ(client.server().count("spender_chest/redeem_rewards"), each.collects ? 1 : 0);
        EXPECT_EQ(tabState->get("selected"_k).integer(), each.selectsTab ? 3 : 1) << "the exclusive tab first";
        if (each.collects) {
            // This answer brings no records, so the chain still has chest 1 as unlocked. The
            // collected look of the button has to come from the answer itself.
            client.server().next("spender_chest/redeem_rewards").answer();
            client.frame();
            const Ref<rml::Element> button = sale->GetElementById("buy_button");
            EXPECT_TRUE(button->IsClassSet("base_btn_bg_inactive"));
            EXPECT_EQ(sale->GetElementById("sale_buy_btn_recharge_claim")->GetInnerText(),
                      localize("spenderchest_collected"));
            EXPECT_TRUE(screen.isOpen("msg_popup.rml"));
        }
        if (each.selectsTab) {
            tabState->set("selected"_k, 1);
            SalesFormatter::formatMetaRewardSale(screen.find("cell"), record, tabState, {{"storefronttab_bundle", 2}});
            const Ref<rml::Document> again = screen.find("cell")->GetFirstChild()->GetContentDocument();
            again->GetElementById("buy_button")->Click();
            EXPECT_EQ(tabState->get("selected"_k).integer(), 2) << "the bundle tab when there is no exclusive one";
        }
        // Cleared while the cell and the record still exist. The page closes after that, so the
        // next case finds its own cell under the same id.
        SalesFormatter::Clear(screen.find("cell"), record);
        page->Close();
        client.frame();
    }
}

} // namespace
} // namespace veldrane
