/*
 * Exercises gifts, login streaks, friend campaigns and referral rewards against a scripted server.
 * A test defines rows or syncs records, calls a controller, answers the request that the
 * controller sends, and then looks at the state, the update count and the toasts. An answer takes
 * effect only when the client runs on, so a frame follows it before anything is checked. Times are
 * set relative to serverTime(), and the tests move the client's clock forward instead of waiting.
 */
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/quests/gifts/AscendFriendCampaign.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/ReferCommons.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class GiftsTest : public testing::Test {
protected:
    // The player's records are synced before the body of each test, so the controllers find a
    // player to work for.
    GiftsTest() { syncPlainPlayer(); }

    // Compares the title key before localization, so the count does not depend on the language.
    static int toastsTitled(std::string_view title) {
        int count = 0;
        for (const Toast& toast : Toasts::getToasts())
            count += toast.unlocalized_title == title;
        return count;
    }
    // Runs a frame first, so that a request made by the call just before has reached the server
    // when it is looked up by name.
    ScriptedRequest& request(std::string_view name) {
        client.frame();
        return client.server().next(name);
    }

    TestClient client{{.game = true}};
};

TEST_F(GiftsTest, AGlobalGiftTurnsActiveAtItsStartAndItsToastWaitsForThePopup) {
    EXPECT_EQ(GlobalGiftController::StartDelay(1001), 200);
    GlobalGiftController& gifts = GlobalGiftController::getInstance();
    const double now = serverTime();
    int updates = 0;
    const Connection heard = platform::ZRNotificationCenter::GetInstance().addObserver(
        GlobalGiftController::kUpdateNotification, [&] { ++updates; });
    const Value gift = {{"globalgift_id", 5}, {"item_id", 101},    {"province_id", 0}, {"first_visible", now + 8},
                        {"starts", now + 20}, {"ends", now + 100}, {"status", 1},      {"closed_image", " a.png "}};
    gifts.processRTE({{"gifts", Value::list({gift})}, {"opened", Value::list()}});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(gifts.getStatus(), GlobalGiftController::Status::Invisible);
    client.advance(6);
    EXPECT_EQ(gifts.getStatus(), GlobalGiftController::Status::Visible);
    // Together with the 6 seconds before, this makes 21, just past the start at 20 and far from
    // the end at 100.
    client.advance(15);
    EXPECT_EQ(gifts.getStatus(), GlobalGiftController::Status::Active);
    // The image was sent as " a.png ", and the spaces around the name are trimmed.
    EXPECT_EQ(GlobalGiftController::GetClosedImage(*gifts.getGift()), "a.png");

    GlobalGiftUiController::CollectGift();
    request("globalgift/redeem").answer({{"reward", "pi_speedup_1m"}});
    client.frame();
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(gifts.getGift());
    // The gift is gone but the popup is still open, so the toast is held back. Closing the popup
    // lets it out in the next frame.
    EXPECT_EQ(toastsTitled("globalgift_toast_title"), 0);
    Popup::CloseAll();
    client.frame();
    EXPECT_EQ(toastsTitled("globalgift_toast_title"), 1);
}

TEST_F(GiftsTest, ARedeemWhoseRewardNamesNoItemStillTakesTheGiftFromTheOffer) {
    GlobalGiftController& gifts = GlobalGiftController::getInstance();
    const double now = serverTime();
    // The start is 5 seconds in the past and the end still ahead, so the gift can be collected at
    // once, without moving the clock.
    gifts.processRTE({{"gifts", Value::list({{{"globalgift_id", 6},
                                              {"item_id", 1},
                                              {"first_visible", now - 10},
                                              {"starts", now - 5},
                                              {"ends", now + 100},
                                              {"status", 1}}})}});
    const auto release = gifts.collectGift(*gifts.getGift(), false);
    request("globalgift/redeem").answer({{"reward", "no_such_item"}});
    client.frame();
    // The server has accepted the redeem, so the gift is spent and must go even though there is no
    // item to name in a toast.
    EXPECT_FALSE(gifts.getGift());
    EXPECT_EQ(toastsTitled("globalgift_toast_title"), 0);
}

TEST_F(GiftsTest, ASecretGiftBecomesCollectableAtItsTimeAndAFailedCollectRestoresIt) {
    SecretGiftController& secret = SecretGiftController::GetInstance();
    // The test does not ask for the gift itself; once the controller has been fetched, its request
    // is there to be answered.
    request("gift/get_active_secret_gift").answer({{"gift_id", 2001}, {"completion_time", serverTime() + 90}});
    client.frame();
    int updates = 0;
    const Connection heard = secret.on_update.addListener([&] { ++updates; });
    ASSERT_TRUE(secret.getActiveSecretGift());
    // The answer carried only an id and a time, so the reward is looked up in the game's own data
    // by the gift's id.
    EXPECT_EQ(secret.getActiveSecretGift()->reward.at("cur_food"), 300);
    // One second past the completion time of 90, which brings exactly one update.
    client.advance(91);
    EXPECT_EQ(updates, 1);

    SecretGiftUiController::CollectGift();
    // The gift is taken away as soon as the collect is sent, before the server has answered, so a
    // failure has to put it back.
    EXPECT_FALSE(secret.getActiveSecretGift());
    client.expectLog("collect_failed");
    request("gift/collect_secret_gift").fail("collect_failed");
    client.frame();
    ASSERT_TRUE(secret.getActiveSecretGift());
    // Restoring the gift after the failure does not count as an update.
    EXPECT_EQ(updates, 1);
    Popup::CloseAll();

    // The second attempt shows that the restored gift can be collected again. Its success brings
    // the second update, and the unknown item brings no toast.
    secret.onCollectGift(false);
    request("gift/collect_secret_gift").answer({{"reward", "no_such_item"}});
    client.frame();
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(secret.getActiveSecretGift());
    EXPECT_EQ(toastsTitled("secretgift_toast_title"), 0);
}

TEST_F(GiftsTest, AGiftsToastCountsOneWithoutACountAndCarriesTheItemsBackground) {
    // The row gives the item its own background, so the toasts below can be seen to take it from
    // the item.
    defineRow("FavorItem", {{"id", 9101},
                            {"uid", "pi_gift_chest"},
                            {"name", "pi_gift_chest_name"},
                            {"image", "gift_chest.png"},
                            {"background", "item_bg_gold.png"}});
    SecretGiftController& secret = SecretGiftController::GetInstance();
    // The completion time is already past, so the gift can be collected without moving the clock.
    request("gift/get_active_secret_gift").answer({{"gift_id", 2001}, {"completion_time", serverTime() - 1}});
    client.frame();
    ASSERT_TRUE(secret.onCollectGift(false));
    request("gift/collect_secret_gift").answer({{"reward", "pi_gift_chest"}});
    client.frame();
    ASSERT_EQ(toastsTitled("secretgift_toast_title"), 1);
    const Toast collected = Toasts::getToasts().back();
    // The content is a list: the text key comes first and the values for its placeholders second.
    // The answer gave no count, so the toast uses 1.
    const Value content = collected.content.toValue();
    EXPECT_EQ(content.at(0).text(), "secretgift_toast_reward");
    EXPECT_EQ(content.at(1)["count"_k].number(), 1);
    EXPECT_EQ(content.at(1)["reward"_k].text(), localize("pi_gift_chest_name"));
    EXPECT_EQ(collected.image_name, "gift_chest.png");
    EXPECT_EQ(collected.background, "item_bg_gold.png");
    EXPECT_EQ(collected.item_uid, "pi_gift_chest");

    GlobalGiftController& gifts = GlobalGiftController::getInstance();
    const double now = serverTime();
    // The same item is now won through the other controller, to check that its toast carries the
    // same details.
    gifts.processRTE({{"gifts", Value::list({{{"globalgift_id", 7},
                                              {"item_id", 1},
                                              {"first_visible", now - 10},
                                              {"starts", now - 5},
                                              {"ends", now + 100},
                                              {"status", 1}}})}});
    gifts.collectGift(*gifts.getGift(), false);
    request("globalgift/redeem").answer({{"reward", "pi_gift_chest"}});
    client.frame();
    ASSERT_EQ(toastsTitled("globalgift_toast_title"), 1);
    EXPECT_EQ(Toasts::getToasts().back().background, "item_bg_gold.png");
    EXPECT_EQ(Toasts::getToasts().back().item_uid, "pi_gift_chest");
}

// Steps count from 1, so step 2 of "streak_a" pays its second reward, pi_speedup_5m. The popup
// shows the streak with the lower priority number first.
TEST_F(GiftsTest, TheLoginStreakToastNamesTheStepThatWasClaimedAndThePopupMovesOn) {
    defineRow("LoginStreak",
              {{"id", 91},
               {"uid", "streak_a"},
               {"priority", 1},
               {"steps", Value::list({{{"rewards", {{"pi_speedup_1m", 1}}}}, {{"rewards", {{"pi_speedup_5m", 1}}}}})}});
    defineRow("LoginStreak", {{"id", 92},
                              {"uid", "streak_b"},
                              {"priority", 2},
                              {"steps", Value::list({{{"rewards", {{"pi_food_1k", 1}}}}})}});
    // The step arrives as text here and as a number in the next record; both forms have to be
    // read.
    syncRecord("UserLoginStreak", "1", {{"streak_uid", "streak_a"}, {"streak_step", "2"}, {"claimed", 0}});
    syncRecord("UserLoginStreak", "2", {{"streak_uid", "streak_b"}, {"streak_step", 1}, {"claimed", 0}});
    LoginStreakPopupController& popup = LoginStreakPopupController::GetInstance();
    ASSERT_TRUE(popup.launchPending());
    EXPECT_TRUE(popup.isActive());
    EXPECT_EQ(popup.getUserStreakShown()->streak_uid(), "streak_a");

    popup.claimRewardWithAnimation();
    client.advance(2.1);
    // The popup has moved on although the claim is still unanswered.
    EXPECT_EQ(popup.getUserStreakShown()->streak_uid(), "streak_b");
    request("login_streak/claim").answer({});
    client.frame();
    ASSERT_EQ(toastsTitled("login_streak_reward_claimed"), 1);
    // The answer arrives while "streak_b" is on show, so the toast has to remember the claimed
    // step. Taking the reward from the current streak would name pi_food_1k.
    EXPECT_EQ(Toasts::getToasts().back().item_uid, "pi_speedup_5m");

    popup.claimRewardWithAnimation();
    client.advance(2.1);
    // No unclaimed streak remains after the second, so the popup ends.
    EXPECT_FALSE(popup.isActive());
}

/// The popup answers a tap on Claim at once: the button goes grey and takes no second tap while the reward flies, and
/// a claim that the kingdom refuses gives the button back.
TEST_F(GiftsTest, TheLoginStreakClaimGreysItsButtonAtOnceAndSendsOneClaimForTwoTaps) {
    // Two streaks are needed: the first to be claimed successfully, and the second to show that
    // the button comes back and then to have its claim refused.
    defineRow("LoginStreak", {{"id", 91},
                              {"uid", "streak_a"},
                              {"priority", 1},
                              {"steps", Value::list({{{"rewards", {{"pi_speedup_1m", 1}}}}})}});
    defineRow("LoginStreak", {{"id", 92},
                              {"uid", "streak_b"},
                              {"priority", 2},
                              {"steps", Value::list({{{"rewards", {{"pi_food_1k", 1}}}}})}});
    syncRecord("UserLoginStreak", "1", {{"streak_uid", "streak_a"}, {"streak_step", 1}, {"claimed", 0}});
    syncRecord("UserLoginStreak", "2", {{"streak_uid", "streak_b"}, {"streak_step", 1}, {"claimed", 0}});
    LoginStreakPopupController& popup = LoginStreakPopupController::GetInstance();
    ASSERT_TRUE(popup.launchPending());
    Screen screen(client);
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("claim_button"));
    EXPECT_FALSE(screen.hasClass("claim_button", "disabled"));

    screen.tap("claim_button");
    client.frame();
    EXPECT_TRUE(screen.hasClass("claim_button", "disabled")) << "the tap is answered at once";
    screen.tap("claim_button");
    client.advance(1);
    // The second tap met a grey button, so a single claim was sent.
    EXPECT_EQ(client.server().count("login_streak/claim"), 1);
    request("login_streak/claim").answer({});
    // With the second before it this makes 2.2, long enough for the reward to finish its flight
    // and the popup to move on.
    client.advance(1.2);
    EXPECT_EQ(popup.getUserStreakShown()->streak_uid(), "streak_b") << "the popup moves on";
    EXPECT_FALSE(screen.hasClass("claim_button", "disabled"));

    // A refused claim: the popup closes, having nothing else to show, or shows the next streak with its button back.
    client.server().clear();
    screen.tap("claim_button");
    client.frame();
    EXPECT_TRUE(screen.hasClass("claim_button", "disabled"));
    request("login_streak/claim").fail("login_streak_already_claimed");
    client.advance(0.2);
    EXPECT_FALSE(popup.isActive()) << "no streak is left";
}

TEST_F(GiftsTest, ARefreshThatBringsNoStreakIsNotSentAgainUntilTheNextLaunch) {
    // A server without login streaks answers the refresh with none, or refuses it: either way it goes once.
    LoginStreakPopupController& popup = LoginStreakPopupController::GetInstance();
    ASSERT_TRUE(UserLoginStreak::GetAll().empty());
    // Both replies must end the same way, so the same steps run once with an empty answer and once
    // with a refusal.
    for (const bool refused : {false, true}) {
        client.server().clear();
        client.server().on("login_streak/refresh", [refused](ScriptedRequest& request) {
            refused ? request.fail("login_streak_not_found") : request.answer({});
        });
        // Both launches come before the clock moves, and the three seconds after them leave room
        // for a repeat. The count must still be 1.
        popup.legacyLaunch();
        popup.legacyLaunch();
        client.advance(3);
        EXPECT_EQ(client.server().count("login_streak/refresh"), 1) << refused;
        EXPECT_FALSE(popup.isActive());
        // Closes what the launch opened, so the second round starts from the same state as the
        // first.
        Popup::CloseAll();
    }

    // A refresh that brings a due streak opens its popup.
    defineRow("LoginStreak", {{"id", 93},
                              {"uid", "streak_c"},
                              {"priority", 1},
                              {"steps", Value::list({{{"rewards", {{"pi_food_1k", 1}}}}})}});
    client.server().clear();
    client.server().on("login_streak/refresh", [](ScriptedRequest& request) {
        // The second argument holds records that are synced along with the answer, here an
        // unclaimed streak under the id "3".
        request.answer(
            {}, {{"UserLoginStreak", {{"3", {{"streak_uid", "streak_c"}, {"streak_step", 1}, {"claimed", 0}}}}}});
    });
    popup.legacyLaunch();
    client.advance(1);
    EXPECT_EQ(client.server().count("login_streak/refresh"), 1);
    EXPECT_TRUE(popup.isActive());
}

// The record points to a row through campaign_data_id, and that row names the invite item by which
// the campaign is found.
TEST_F(GiftsTest, ACampaignIsActiveFromItsStartUntilItsEnd) {
    defineRow("AscendFriendCampaignData", {{"id", 3}, {"uid", "campaign_3"}, {"invite_uid", "pi_speedup_1m"}});
    const double now = serverTime();
    // The start is still 10 seconds ahead, so the campaign must not be found yet.
    syncRecord("AscendFriendCampaign", "1", {{"campaign_data_id", 3}, {"start_time", now + 10}, {"end_time", now}});
    EXPECT_FALSE(AscendFriendCampaign::GetByInviteItem("pi_speedup_1m"));
    // This sync leaves out campaign_data_id. The campaign is still found by its item, so the new
    // fields are merged into the record and the old ones are kept.
    syncRecord("AscendFriendCampaign", "1", {{"start_time", now}, {"end_time", now + 60}});
    EXPECT_TRUE(AscendFriendCampaign::GetByInviteItem("pi_speedup_1m"));
    // Moves the clock to the end time, at which the campaign no longer counts as active.
    client.skip(60);
    EXPECT_TRUE(AscendFriendCampaign::GetAllActive().empty());
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(GiftsTest, ReferralCardsComeByLevelWithAlternatingShades) {
    // The rows stand in the order of levels 10, 0, 5, so the cards can come out as 0, 5, 10 only
    // by sorting.
    defineSheet("ReferralCodeReward", R"([
        {"id": 1, "level": 10, "payout": {"pi_speedup_1m": 1}},
        {"id": 2, "level": 0, "payout": {"pi_speedup_1m": 1, "pi_speedup_5m": 2, "pi_food_1k": 3},
         "bonus": {"pi_food_1k": 1, "pi_wood_1k": 1}},
        {"id": 3, "level": 5, "payout": {"pi_speedup_5m": 1}}])");
    const std::vector<ReferralRewardCard> cards = ReferCommons::GenerateRewards();
    ASSERT_EQ(cards.size(), 3u);
    // The card for level 0 is the reward for joining: it has a title of its own and no stronghold
    // text.
    EXPECT_EQ(cards[0].title, "referral_code_joining_rewards");
    EXPECT_TRUE(cards[0].strongholdTxt.empty());
    EXPECT_FALSE(cards[1].strongholdTxt.empty());
    ASSERT_EQ(cards[0].payouts.size(), 3u);
    EXPECT_NE(cards[0].payouts[0].str().find("chart_background_light"), std::string::npos);
    EXPECT_NE(cards[0].payouts[1].str().find("chart_background_dark"), std::string::npos);
    // The shades start anew with light in each list. Had the bonus list carried on from the three
    // payouts, its second entry would be light.
    EXPECT_NE(cards[0].bonus_rewards[1].str().find("chart_background_dark"), std::string::npos);
    EXPECT_TRUE(cards[2].bonus_rewards.empty());
    // The unknown source has no name, so the result is empty and not a made-up key.
    EXPECT_TRUE(ReferralCode::sourceIdToStr(ReferralCode::SourceUnknown).empty());
    EXPECT_EQ(ReferralCode::sourceIdToStr(4), "referral_source_appstore");
}

} // namespace
} // namespace veldrane
