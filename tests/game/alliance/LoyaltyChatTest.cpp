/*
 * Drives the alliance controller's loyalty adapter through the chat: a message goes out by way of
 * ChatController, and the scripted server counts the requests that follow. The fixture logs in,
 * joins alliance 4 and opens one alliance and one kingdom room, so a test starts with the feature
 * off and the kingdom tab shown. The tests define the daily count before they switch the feature
 * on, since the adapter stays off without it.
 */
#include "framework/scene/SceneManager.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceControllerLoyaltyAdapter.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kIncrease = "alliance/increase_alliance_loyalty_chat_count";

class LoyaltyChatTest : public testing::Test {
protected:
    LoyaltyChatTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        client.frames(2);
        ChatController& chat = ChatController::GetInstance();
        chat.rooms["alliance_4"] = {.roomJid = "alliance_4", .roomType = "alliance"};
        chat.rooms["kingdom_1"] = {.roomJid = "kingdom_1", .roomType = "kingdom"};
        SceneManager::GetInstance().initializeManagedScenes();
        scene = ChatScene::GetChatScene();
        scene->current_tab = "kingdom";
    }

    /// The daily count, its period started that long ago.
    void defineDailyCount(double startedAgo = 100) {
        // The period ends 86400 seconds after start_time. The default of 100 leaves most of the
        // day open, while 86395 leaves five seconds at most, as the clock is floored to whole
        // seconds.
        defineSheet("ActionCount", R"([{"id": 1, "uid": "alliance_increase_loyalty_chat_action", "limit": 1,
            "duration": 86400, "start_time": )" +
                                       std::to_string(std::floor(serverTime()) - startedAgo) + "}]");
    }

    AllianceControllerLoyaltyAdapter& adapter() { return *AllianceController::GetInstance().loyalty_adapter; }
    int badge(const std::string& jid) { return ChatController::GetInstance().rooms[jid].extra_badge_count; }
    void send() {
        ChatController::GetInstance().sendMsg("hello", false, false, true);
        client.frame();
    }

    TestClient client{{.game = true}};
    Ref<ChatScene> scene;
};

TEST_F(LoyaltyChatTest, TheDaysFirstAllianceMessageIsCountedOnceAndMarksTheRoomUntilThen) {
    defineDailyCount();
    EXPECT_FALSE(adapter().isEnabled()) << "the gate is off";
    setFeature("AllianceLoyaltyChat");
    ASSERT_TRUE(adapter().isEnabled());
    EXPECT_EQ(badge("alliance_4"), 1);
    EXPECT_EQ(badge("kingdom_1"), 0) << "only alliance rooms";

    send();
    EXPECT_EQ(client.server().count(kIncrease), 0) << "sent in another tab";
    scene->current_tab = "alliance";
    // No action is recorded yet, so the daily limit cannot hold back the second message. The
    // lockout set by the first one does.
    send();
    send();
    EXPECT_EQ(client.server().count(kIncrease), 1) << "a burst sends one request";

    // With the lockout over, only the synced record can stop another message: actions_done of 1
    // meets the limit of 1, which also takes the badge off the room.
    client.advance(10.5);
    EXPECT_FALSE(adapter().isLockedOut());
    syncRecord("EmpireActionCount", "1", {{"actions_done", 1}, {"last_action_time", serverTime()}});
    EXPECT_EQ(badge("alliance_4"), 0);
    send();
    EXPECT_EQ(client.server().count(kIncrease), 1) << "the day's message is used";
}

TEST_F(LoyaltyChatTest, NearThePeriodsEndTheLockoutLastsOnlyUntilTheReset) {
    // Five seconds of the period are left, so 5.5 seconds carry the clock past the reset.
    defineDailyCount(86400 - 5);
    setFeature("AllianceLoyaltyChat");
    scene->current_tab = "alliance";
    send();
    EXPECT_TRUE(adapter().isLockedOut());
    client.advance(5.5);
    EXPECT_FALSE(adapter().isLockedOut());
}

TEST_F(LoyaltyChatTest, TheGateTurnsTheAdapterOffAndOnAgain) {
    defineDailyCount();
    setFeature("AllianceLoyaltyChat");
    adapter().enable();
    EXPECT_TRUE(adapter().isEnabled()) << "a second enable changes nothing";

    setFeature("AllianceLoyaltyChat", false);
    EXPECT_FALSE(adapter().isEnabled());
    EXPECT_EQ(badge("alliance_4"), 0);
    scene->current_tab = "alliance";
    // The tab is right and the day's message is unused, so nothing but the disabled adapter can
    // keep the request from going out.
    send();
    EXPECT_EQ(client.server().count(kIncrease), 0) << "unhooked";

    setFeature("AllianceLoyaltyChat");
    EXPECT_TRUE(adapter().isEnabled());
    EXPECT_EQ(badge("alliance_4"), 1);
    send();
    EXPECT_EQ(client.server().count(kIncrease), 1);
}

TEST_F(LoyaltyChatTest, WithoutTheDailyCountTheAdapterStaysOff) {
    defineSheet("ActionCount", "[]");
    // Expected before the feature goes on, because switching it on is what makes the adapter look
    // for its count.
    client.expectLog("no action count");
    setFeature("AllianceLoyaltyChat");
    EXPECT_FALSE(adapter().isEnabled());
    scene->current_tab = "alliance";
    send();
    EXPECT_EQ(client.server().count(kIncrease), 0);
}

} // namespace
} // namespace veldrane
