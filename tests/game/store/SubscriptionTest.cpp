/*
 * Tests the login-bonus and item subscriptions by feeding records, events and feature switches to
 * a test client, then checking what was requested, computed or drawn. A shared fixture builds a
 * running seven-day subscription, and each test adjusts it. Control usually goes in steps: sync a
 * record or post a notification, run a frame or advance the clock, then read the scripted server's
 * request counts or the screen's text. The controllers are reached as singletons or through static
 * calls, so a test that needs one ready fetches it before triggering it.
 */
#include "framework/scene/SceneManager.h"
#include "game/store/chests/DailyLoginFormatter.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/ItemSubscription.h"
#include "game/store/chests/SubscriptionController.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "platform/app/Clock.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace veldrane {
namespace {

// In seconds, the unit of the timestamps it is added to and subtracted from.
constexpr double kDay = 86400;

class SubscriptionTest : public testing::Test {
protected:
    // The member initialisers run before this body, so the client and screen already exist when
    // the player and feature are synced.
    SubscriptionTest() {
        syncPlainPlayer();
        setFeature("LoginBonusFeature");
        SceneManager::GetInstance().initializeManagedScenes();
    }

    /// A running club subscription on day `index` of seven.
    static void syncSubscription(int index, const Value& more = {}) {
        // Days before index are marked collected, so index 3 gives days 1 and 2 collected and 3 to
        // 7 open. Day 3 alone pays gold, the others a speed-up.
        Value days = Value::map();
        for (int day = 1; day <= 7; ++day)
            days.set(std::to_string(day), Value{{"item_uid", {{day == 3 ? "pi_gold_100" : "pi_speedup_15m", 3}}},
                                                {"collected", day < index}});
        // The one-hour offsets put now inside the day, one hour before it ends. For index 3 the
        // end is 5 * 86400 - 3600 = 428400 seconds ahead, or 4 days 23 hours, and activation was 2
        // days and 1 hour ago.
        Value period{{"current_index", index},
                     {"last_index", 7},
                     {"next_ts", serverTime() + 3600},
                     {"end_ts", serverTime() + (8 - index) * kDay - 3600},
                     {"activation_ts", serverTime() - (index - 1) * kDay - 3600},
                     {"reward_uid", "subs_reward_club"},
                     {"payout_data", days},
                     {"streak_data", {{"index", 7}, {"item_uid", {{"pi_speedup_8h", 1}}}}}};
        // Applied after the defaults, so a field passed by the caller wins over the default of the
        // same name.
        for (const auto& [name, value] : more.fields())
            period.set(name, value);
        syncRecord("EmpireSubscription", "1",
                   {{"is_running", true}, {"last_created", serverTime()}, {"current", period}});
    }

    static void foreground() {
        ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    }

    // Declaration order matters: screen is built from client, so client must come first and is
    // destroyed last.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(SubscriptionTest, ForegroundAndTheCollectEventSendOneCollectAndAFailureIsTriedFourTimes) {
    // The result is dropped; the call is there so that the controller exists before the
    // notification is posted.
    SubscriptionController::getInstance();
    foreground();
    // Both triggers arrive before the same frame, so the count of one shows that they are merged
    // instead of sending a request each.
    client.server().pushEvent("EVENT_SUBSCRIPTION_COLLECT");
    client.frame();
    EXPECT_EQ(client.server().count("subscription/collect_subscription_reward"), 1);
    // Answering completes the first collect, so the second round starts with no request pending.
    client.server().next("subscription/collect_subscription_reward").answer();
    client.frame();

    client.server().clear();
    foreground();
    // The count is not cleared inside the loop, so it must equal the attempt number. The first
    // frame of a pass sends the request and the second delivers its failure; the retry goes out on
    // the next pass. The assertion stops the test before next() is asked for a request that was
    // not sent.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        client.frame();
        ASSERT_EQ(client.server().count("subscription/collect_subscription_reward"), attempt);
        client.server().next("subscription/collect_subscription_reward").fail("error_request_failed");
        client.frame();
    }
    // Gives a fifth attempt the chance to show up before the count is checked.
    client.frame();
    EXPECT_EQ(client.server().count("subscription/collect_subscription_reward"), 4) << "after four attempts it rests";
    client.server().clear();

    setFeature("LoginBonusFeature", false);
    foreground();
    client.frame();
    EXPECT_EQ(client.server().count("subscription/collect_subscription_reward"), 0) << "the gate is off";
}

TEST_F(SubscriptionTest, PayoutListsAreFetchedOnceAndKept) {
    int answers = 0;
    SubscriptionController::getInstance().getRewardPayouts(1, [&answers](const Value&) { ++answers; });
    // The list is empty on purpose of the check: an empty answer is kept like a filled one and
    // does not cause a second fetch.
    client.server().next("subscription/get_subscription_reward_payouts").answer({{"payouts", Value::list()}});
    client.frame();
    // No frame runs after this call, so the second callback must be invoked directly from the kept
    // list for answers to reach 2.
    SubscriptionController::getInstance().getRewardPayouts(1, [&answers](const Value&) { ++answers; });
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(client.server().count("subscription/get_subscription_reward_payouts"), 1);
}

TEST_F(SubscriptionTest, DefinitionsAnswerTheDisplayedSubscriptionRemindersFeaturesAndTheGift) {
    syncRecord("EmpireSubscription", "1", {{"is_running", false}});
    syncRecord("EmpireSubscription", "2", {{"is_running", false}});
    EXPECT_EQ(EmpireSubscription::GetDisplayableSubscription()->type(), 2) << "a stopped normal one gives way";
    // With type 1 running again, it is preferred over the stopped type 2 that was displayed a
    // moment ago.
    syncSubscription(5, {{"last_index", 7}});
    EXPECT_EQ(EmpireSubscription::GetDisplayableSubscription()->type(), 1);
    EXPECT_TRUE(EmpireSubscription::GetDisplayableSubscription()->needsReminder()) << "5 of 7 with a renewal of 2";
    EXPECT_TRUE(EmpireSubscription::IsFeatureActive(SubscriptionFeature::BREAK_TREASURE));
    EXPECT_FALSE(EmpireSubscription::IsFeatureActive("no_such_feature"));

    EXPECT_EQ(SubscriptionReward::GetByUID("subs_reward_elite")->GetEndRewardDesc(), "daily_login_upgrade_reward_desc")
        << "a normal end mode names no upgrade mode";
    EXPECT_EQ(SubscriptionReward::GetByUID("subs_reward_club")->GetEndRewardDesc(),
              "daily_login_upgrade_reward_desc_base_only")
        << "the club ends at once on its upgrade";
    // The two rows spell end_mode in different letter case, and both are recognised. The loop row
    // has no upgrade_reward_mode and still gets its own text, while the instant row takes its
    // suffix from BASE_ONLY.
    defineRow("SubscriptionReward", {{"id", 9}, {"uid", "r_loop"}, {"end_mode", "loop"}});
    defineRow("SubscriptionReward",
              {{"id", 10}, {"uid", "r_instant"}, {"end_mode", "INSTANT"}, {"upgrade_reward_mode", "BASE_ONLY"}});
    EXPECT_EQ(SubscriptionReward::GetByUID("r_loop")->GetEndRewardDesc(), "daily_login_upgrade_reward_desc_loop");
    EXPECT_EQ(SubscriptionReward::GetByUID("r_instant")->GetEndRewardDesc(),
              "daily_login_upgrade_reward_desc_base_only");
    // The added rows have ids 9 and 10 but do not displace the elite reward.
    EXPECT_EQ(SubscriptionReward::GetHighestEliteReward()->uid(), "subs_reward_elite");

    syncRecord("EmpireNpuSubscriptionGift", "1", {{"last_redeemed_time", serverTime() - kDay}});
    const Ref<EmpireNpuSubscriptionGift> gift = EmpireNpuSubscriptionGift::current();
    EXPECT_EQ(gift->getRemainingTime(), 0);
    EXPECT_TRUE(gift->canRedeem()) << "exactly one period after the last redemption";
}

TEST_F(SubscriptionTest, BenefitRowsKeepTheirReminderUntilSeenAndTheFlagStaysOffTheSheet) {
    // Fetches the benefits afresh on each call, so the second use reflects the levels marked as
    // seen in between.
    const auto highlighted = [] {
        std::vector<bool> flags;
        const auto rows = SubscriptionRewardInfo::GetBenefits("subs_reward_club");
        for (const Value& row : *rows)
            flags.push_back(row["needs_highlight"_k].truthy());
        return flags;
    };
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, true, true}));
    for (const Fields& level : SubscriptionRewardInfo::GetAllLevelsByRefUID("subs_reward_club"))
        SubscriptionRewardInfo::ReminderSeen(level);
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(SubscriptionRewardInfo::NeedsReminderAnyLevel("subs_reward_club"));
    // GetBenefits has run twice by now, so a flag written into the shared rows instead of into
    // copies would show up here.
    const auto levels = SubscriptionRewardInfo::GetOrderedLevels("subs_reward_club");
    for (const Fields& level : *levels)
        EXPECT_FALSE(level.has("needs_highlight"_k)) << "a derived field stays out of the sheet's row";

    // The two levels share title and description and differ in uid and priority. The lower
    // priority comes first, so simply keeping the first one found would fail the check.
    defineRow("SubscriptionRewardInfo",
              {{"id", 9},
               {"uid", "info_dup"},
               {"ref_uid", "r_dup"},
               {"levels", Value::list({{{"uid", "a"}, {"priority", 1}, {"title", "t"}, {"description", "d"}},
                                       {{"uid", "b"}, {"priority", 5}, {"title", "t"}, {"description", "d"}}})}});
    const auto benefits = SubscriptionRewardInfo::GetBenefits("r_dup");
    ASSERT_EQ(benefits->size(), 1u);
    EXPECT_EQ((*benefits)[0]["uid"_k].text(), "b") << "of equal rows the higher priority stays";
}

TEST_F(SubscriptionTest, ScreensFollowTheRecordAndMoveToAnotherThatTakesOverOnTheSameDay) {
    SubscriptionViewController& view = SubscriptionViewController::getInstance();
    std::vector<int> heard;
    // Registering does not call the listener while there is no record; the first call comes with
    // the sync below.
    view.registerListener([&heard](EmpireSubscription& record) { heard.push_back(record.type()); });
    EXPECT_TRUE(heard.empty()) << "no record yet";
    syncSubscription(3);
    client.frame();
    EXPECT_EQ(heard, std::vector<int>{1});

    // Type 2 starts before type 1 stops, and both are on day 3. Comparing only the day index would
    // miss the switch, so the identity of the record has to count too.
    syncRecord("EmpireSubscription", "2", {{"is_running", true}, {"current", {{"current_index", 3}}}});
    syncRecord("EmpireSubscription", "1", {{"is_running", false}});
    client.frame();
    EXPECT_EQ(view.heldSubscription()->type(), 2) << "relinked although the day is the same";
    // Drops whatever was heard during the switch, so that only the next sync is measured. No frame
    // follows that sync, which means the listener is called during it.
    heard.clear();
    syncRecord("EmpireSubscription", "2", {{"last_created", serverTime()}});
    EXPECT_EQ(heard, std::vector<int>{2}) << "it hears the record that runs now";

    // The day keys are text but must be ordered as numbers: as text, "10" would come before "2".
    // Day 1 holds only an unknown item and drops out, leaving days 2 and 10. Worth is amount times
    // unit value, so 3 * 100 = 300 for the gold, and 3 for the speed-ups at 1 each.
    const ProcessedPayouts payouts =
        SubscriptionViewController::ProcessPayouts({{"current_index", 1},
                                                    {"payout_data",
                                                     {{"10", {{"item_uid", {{"pi_gold_100", 3}}}}},
                                                      {"2", {{"item_uid", {{"pi_speedup_15m", 3}}}}},
                                                      {"1", {{"item_uid", {{"no_such_item", 1}}}}}}}});
    ASSERT_EQ(payouts.payout_data.size(), 2u) << "an unknown item is left out";
    EXPECT_EQ(payouts.payout_data[0].index, 2);
    EXPECT_EQ(payouts.payout_data[1].index, 10);
    EXPECT_EQ(payouts.payout_data[1].worth, 300) << "100 gold each";
    EXPECT_EQ(payouts.payout_data[0].worth, 3);
    // Guards the dereference below. With the current index at 1 and day 1 dropped, day 2 is the
    // nearest payout left.
    ASSERT_TRUE(payouts.next_payout);
    EXPECT_EQ(payouts.next_payout->index, 2);
}

/// The device's time zone for one test.
struct TimeZone {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not stay valid after the environment changes.
    explicit TimeZone(const char* zone)
        : _old(std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt) {
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again, so local time conversions use the new zone.
        tzset();
    }
    // The environment belongs to the whole process, so the former zone is put back for later
    // tests, or the variable is removed if it was not set.
    ~TimeZone() {
        _old ? setenv("TZ", _old->c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    // Empty means TZ was not set, which differs from being set to an empty string.
    std::optional<std::string> _old;
};

TEST_F(SubscriptionTest, ThePopupShowsTheDayCalendarCountdownsAndPeriod) {
    // Needs a name: an unnamed temporary would restore the old zone at the end of this statement,
    // and the period text below depends on local time.
    const TimeZone utc("UTC");
    syncSubscription(3);
    client.frame();
    screen.open("daily_login_active_popup.rml", {{"referrer", 1}});
    client.frame();
    EXPECT_EQ(screen.text("current_index"), "Day 3");
    EXPECT_EQ(screen.childTexts("daily_cell").size(), 1u);
    EXPECT_TRUE(screen.find("payout_index_7")) << "a calendar cell for each day";
    // The 4 days 23 hours left are rounded up to 5 days, while the next-day timer shows its 3600
    // seconds exactly.
    EXPECT_EQ(screen.text("time_left"), "5 days left");
    EXPECT_EQ(screen.text("next_timer"), "01:00:00");
    EXPECT_NE(screen.text("daily_login_active_howto_1").find("Gold"), std::string::npos);

    // From 3 January 14:00 to 2 February 09:05.
    syncSubscription(3, {{"activation_ts", 1798984800}, {"end_ts", 1801559100}});
    client.frame();
    // The start shows only its date, the end its date and time, and month and day carry no leading
    // zero.
    EXPECT_EQ(screen.text("event_period"), "Period: 1/3-2/2 09:05");

    // The popup stays open; one frame is enough for it to switch to the inactive texts and
    // placeholders.
    syncRecord("EmpireSubscription", "1", {{"is_running", false}});
    client.frame();
    EXPECT_EQ(screen.text("daily_bonus_reward_short_name"), "Not active");
    EXPECT_TRUE(screen.hasClass("container_outline", "outline_red"));
    EXPECT_EQ(screen.text("event_period"), "Period: --:--:--");
}

TEST_F(SubscriptionTest, AnItemSubscriptionClaimsASecondAfterItAppearsThenAtTheServersTimeWithinTheJitter) {
    setFeature("ItemSubscriptionFeature");
    // With no jitter the first claim is due after exactly one second, so nothing is sent at 0.5
    // and the request is there at 1.1.
    syncRecord("ItemSubscriptionSubscriber", "1",
               {{"subscription_id", 1}, {"is_visible", true}, {"last_claimed_ts", 0}, {"half_jitter_range", 0}});
    client.frame();
    client.advance(0.5);
    EXPECT_EQ(client.server().count("item_subscription/claim_rewards_and_get_time"), 0);
    client.advance(0.6);
    ASSERT_EQ(client.server().count("item_subscription/claim_rewards_and_get_time"), 1);
    client.server()
        .next("item_subscription/claim_rewards_and_get_time")
        .answer({{"next_claim_timestamp", 3600}, {"next_jitter_half_range", 300}});
    client.frame();
    // Base for the delays below, which count the answered 3600 as seconds ahead of now. The jitter
    // half range of 300 allows 3300 to 3900, with one second of slack at the lower end.
    const double now = platform::Clock::GetInstance().getSystemTime();
    ASSERT_TRUE(ItemSubscriptionController::NextClaimTime());
    const double delay = *ItemSubscriptionController::NextClaimTime() - now;
    EXPECT_GE(delay, 3300 - 1);
    EXPECT_LE(delay, 3900);
    EXPECT_EQ(*ItemSubscriptionController::GetTimeout(), std::floor(*ItemSubscriptionController::GetTimeout()))
        << "a whole number of seconds";

    client.server().clear();
    // 7200 lies beyond the largest possible delay of 3900, so the request is ignored whichever
    // jitter was drawn and the earlier time stays.
    ItemSubscriptionController::ScheduleTimer(7200);
    EXPECT_EQ(*ItemSubscriptionController::NextClaimTime() - now, delay) << "never put back";
    // Coming to the foreground replaces the wait of about an hour with roughly one second, so
    // advancing 1.1 is enough.
    foreground();
    client.advance(1.1);
    ASSERT_EQ(client.server().count("item_subscription/claim_rewards_and_get_time"), 1) << "pulled forward";
    client.server().next("item_subscription/claim_rewards_and_get_time").rateLimit();
    client.frame();
    client.server().clear();
    // The two steps bracket the one-minute pause: nothing after 59 seconds, one request after
    // 60.5.
    client.advance(59);
    EXPECT_EQ(client.server().count("item_subscription/claim_rewards_and_get_time"), 0);
    client.advance(1.5);
    ASSERT_EQ(client.server().count("item_subscription/claim_rewards_and_get_time"), 1) << "a minute after the limit";
    // A next claim time of 0 means that nothing is scheduled, so NextClaimTime comes back empty.
    client.server().next("item_subscription/claim_rewards_and_get_time").answer({{"next_claim_timestamp", 0}});
    client.frame();
    EXPECT_FALSE(ItemSubscriptionController::NextClaimTime()) << "no next claim";
}

} // namespace
} // namespace veldrane
