/*
 * Feeds alliance gifts to a logged-in client through a scripted server, then checks which gifts
 * are held, which requests go out and what the player is shown. The fixture puts the player in
 * alliance 4; the tests load raw gift tables, push events or answer requests by hand, and run
 * frames so that the answers take effect before they are checked. Gifts of the alliance and gifts
 * of the group are kept in separate lists, but their open-all runs block one another.
 */
#include "game/alliance/AllianceController.h"
#include "game/alliance/EmpireAllianceGift.h"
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

// The alliance is fixed at 4, so gift 1 is found under the key "4.1". An expiry left at 0 does not
// hide a gift: the open-all test still counts two gifts built that way.
Value rawGift(int id, int status, double expires = 0) {
    return {{"alliance_id", 4}, {"allianceawardedgift_id", id}, {"tier", 1}, {"status", status}, {"expires", expires}};
}

class AllianceGiftTest : public testing::Test {
protected:
    // The login comes before the player's records and the alliance message, and two frames let
    // that message take effect before a test body starts.
    AllianceGiftTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        client.frames(2);
    }

    TestClient client{{.game = true}};
};

TEST_F(AllianceGiftTest, ThreeReadyEventsDuringASyncGiveOneMoreSyncAndAFailedSyncBlocksNothing) {
    client.server().pushEvent("EVENT_ALLIANCE_GIFT_READY");
    client.frames(2);
    EXPECT_EQ(client.server().count("gift/sync_alliance_gifts"), 0) << "no gift of the kind was built yet";

    EmpireAllianceGift::LoadRawGifts(Value::list({rawGift(1, 1)}));
    // The first of the four events starts a sync and the other three arrive while it waits for its
    // answer. They are remembered as one repeat, not three, so the count goes from 1 to 2 and then
    // stays at 2 after the second answer.
    for (int event = 0; event < 4; ++event)
        client.server().pushEvent("EVENT_ALLIANCE_GIFT_READY");
    client.frames(2);
    EXPECT_EQ(client.server().count("gift/sync_alliance_gifts"), 1);
    client.server().next("gift/sync_alliance_gifts").answer();
    client.frames(2);
    EXPECT_EQ(client.server().count("gift/sync_alliance_gifts"), 2);
    client.server().next("gift/sync_alliance_gifts").answer();
    client.frames(2);
    EXPECT_EQ(client.server().count("gift/sync_alliance_gifts"), 2);

    // True means that a sync was started. The second call can return true only because the failure
    // ended the first one; a state left busy would block later syncs.
    ASSERT_TRUE(EmpireAllianceGift::SyncGifts());
    client.frames(1);
    client.expectLog("gift_error");
    client.server().next("gift/sync_alliance_gifts").fail("gift_error");
    client.frames(2);
    EXPECT_TRUE(EmpireAllianceGift::SyncGifts()) << "a failed sync is over";
}

TEST_F(AllianceGiftTest, TheListKeepsWhatIsActiveAndDropsWhatLapsed) {
    const double now = serverTime();
    // Gift 1 is ready with 100 seconds left, gift 2 expires at this very moment and gift 3 has
    // status 2. Loading and listing do not look at the expiry, so all three are counted at first.
    EmpireAllianceGift::LoadRawGifts(
        Value::list({rawGift(1, 1, now + 100), rawGift(2, 1, now), rawGift(3, 2, now + 100)}));
    EXPECT_EQ(EmpireAllianceGift::GetAllNonInactive().size(), 3U);
    EmpireAllianceGift::LoadRawGift(rawGift(1, 2, now + 100));
    EXPECT_EQ(EmpireAllianceGift::GetAllNonInactive().at("4.1")->getStatus(), 1) << "a held gift stays as it was";
    // Clearing is the step that drops gifts 2 and 3: one has reached its expiry, the other no
    // longer has status 1.
    EmpireAllianceGift::ClearNonActiveGifts();
    ASSERT_EQ(EmpireAllianceGift::GetAllNonInactive().size(), 1U);
    EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().contains("4.1"));
    // Status 0 does reach a held gift and removes it, unlike the status 2 above, which was
    // ignored.
    EmpireAllianceGift::LoadRawGift(rawGift(1, 0));
    EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().empty());

    EmpireAllianceGroupGift::LoadRawGifts(Value::list({Value{{"group_id", 9}, {"awarded_gift_id", 1}, {"status", 1}}}));
    EmpireAllianceGift::LoadRawGift(rawGift(5, 1));
    AllianceController::GetInstance().processRTE("EVENT_ALLIANCE_KICKED", {});
    EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().empty());
    EXPECT_EQ(EmpireAllianceGroupGift::GetAllNonInactive().size(), 1U) << "group gifts outlast the alliance";
}

TEST_F(AllianceGiftTest, OpenAllSumsTheRewardsOfEveryBatch) {
    Screen screen{client};
    setFeature("OpenAllAllianceGiftPopup");
    client.frames(1);
    int done = 0;
    // The notification is counted rather than flagged, so that one sent after each batch would
    // show up as 2 instead of 1.
    const Connection observer = ZRNotificationCenter::GetInstance().addObserver(
        "EmpireAllianceGift.onOpenAllGifts", std::function<void()>([&done] { ++done; }));
    EmpireAllianceGift::OpenAllGifts();
    client.frames(2);
    ScriptedRequest& first = client.server().next("gift/open_all_alliance_gifts");
    // The count is a running position: 0 opens the run, and the second request sends back the 2
    // from the first answer. An answer marked unfinished is what triggers another request.
    EXPECT_EQ(first.params["count"].number(), 0);
    first.answer({{"unfinished", true},
                  {"count", 2},
                  {"gifts", Value::list({rawGift(1, 2)})},
                  {"content", Value::list({Value{{"pi_food_1k", Value::list({5})}}})}});
    client.frames(2);
    ScriptedRequest& second = client.server().next("gift/open_all_alliance_gifts");
    EXPECT_EQ(second.params["count"].number(), 2);
    second.answer(
        {{"unfinished", false},
         {"count", 3},
         {"gifts", Value::list({rawGift(2, 2)})},
         {"content", Value::list({Value{{"pi_food_1k", Value::list({2})}, {"pi_wood_1k", Value::list({1})}}})}});
    client.frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(EmpireAllianceGift::GetAllNonInactive().size(), 2U);
    ASSERT_TRUE(screen.isOpen("random_chest_popup.rml"));
    const Value rewards = screen.document("random_chest_popup.rml")->GetData()["resp"]["rewards"];
    // Food comes in both batches, 5 + 2 = 7, while wood is in the second alone and keeps its 1.
    // Showing just the last answer would give 2 food.
    EXPECT_EQ(rewards["pi_food_1k"].number(), 7);
    EXPECT_EQ(rewards["pi_wood_1k"].number(), 1);
}

TEST_F(AllianceGiftTest, AGroupOpenAllThatCannotStartOrOpensNothingIsRejected) {
    EmpireAllianceGift::OpenAllGifts();
    client.frames(1);
    client.expectLog("Tried to start a batch request while one was already active");
    bool rejected = false;
    // The alliance's run is still unanswered, so the group's cannot start. No frame runs before
    // the check, which means the promise is already rejected when the handlers are attached or is
    // rejected at once.
    EmpireAllianceGroupGift::OpenAllGifts().next(nullptr, [&rejected](const Value&) { rejected = true; });
    EXPECT_TRUE(rejected);
    // Finishing the alliance's run frees the way for the group's run below.
    client.server().next("gift/open_all_alliance_gifts").answer({{"unfinished", false}});
    client.frames(2);

    // A batch whose first request fails has opened nothing.
    int settled = 0;
    rejected = false;
    // Both handlers raise the same counter, so 1 together with the rejected flag shows that the
    // promise settled once, and as a failure.
    EmpireAllianceGroupGift::OpenAllGifts().next([&settled] { ++settled; },
                                                 [&](const Value&) {
                                                     ++settled;
                                                     rejected = true;
                                                 });
    client.frames(1);
    client.expectLog("gift_error");
    client.expectLog("A BatchRequest error occurred");
    client.server().next("gift/open_all_alliance_group_gifts").fail("gift_error");
    client.frames(2);
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(rejected);
}

TEST_F(AllianceGiftTest, OpenAllOnTheGiftsTabIsOffUntilThereAreGiftsToOpen) {
    Screen screen(client);
    screen.open("alliance.rml", {{"tab", "gifts"}});
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("gifts_open_all", "disabled")) << "the gifts are not known yet";
    // A tap on the disabled button must send nothing, which the class by itself would not prove.
    screen.tap("gifts_open_all");
    EXPECT_EQ(client.server().count("gift/open_all_alliance_gifts"), 0);
    client.server()
        .next("gift/get_alliance_gifts")
        .answer({{"gifts", Value::list({rawGift(1, 1, serverTime() + 600)})}});
    client.frames(2);
    EXPECT_FALSE(screen.hasClass("gifts_open_all", "disabled"));
    screen.tap("gifts_open_all");
    EXPECT_EQ(client.server().count("gift/open_all_alliance_gifts"), 1);
}

} // namespace
} // namespace veldrane
