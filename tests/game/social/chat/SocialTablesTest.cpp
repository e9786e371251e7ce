/*
 * Checks the rules behind several social features: which statistics show, how long comments are
 * split, which blog posts count as unread, which announcements wait, and when chat may send. Each
 * test feeds records, feature switches or payloads into static or singleton classes and reads back
 * their counts and answers. Because much of that state is shared and builds up within a test, the
 * order of the steps is part of what is checked.
 */
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "game/app/States.h"
#include "game/city/Empire.h"
#include "game/social/announcements/Announcements.h"
#include "game/social/blog/EmpireBadge.h"
#include "game/social/chat/ChatController.h"
#include "game/social/profile/ProfileVariant.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class SocialTablesTest : public testing::Test {
protected:
    SocialTablesTest() {
        client.server().logIn();
        syncPlainPlayer();
        // The later tests lean on these values: isolation_id 3 is what announcements are matched
        // against, and home_province_id 1 ties the player to the Province record that gets locked.
        syncRecord("empire", "1", {{"home_province_id", 1}, {"isolation_id", 3}, {"user_id", 125}});
        client.frames(2);
    }

    TestClient client{{.game = true}};
};

TEST_F(SocialTablesTest, StatisticGatesAndCommentPieces) {
    EXPECT_FALSE(ProfileStatsVariant::isStatDisabled("battles_won"));
    EXPECT_FALSE(ProfileStatsVariant::isStatDisabled("quests_power"));
    EXPECT_TRUE(ProfileStatsVariant::isStatDisabled("omni_traps_killed")) << "DarkWorldDefense is off";
    setFeature("DarkWorldDefense");
    EXPECT_FALSE(ProfileStatsVariant::isStatDisabled("omni_traps_killed"));
    // DarkWorldDefense stays on here, so the statistic turning off again shows that the hiding
    // switch takes precedence.
    setFeature("HideWallDefBonusFeature");
    EXPECT_TRUE(ProfileStatsVariant::isStatDisabled("omni_traps_killed")) << "hiding wins";
    EXPECT_TRUE(ProfileStatsVariant::isStatDisabled("traps_killed"));
    EXPECT_EQ(ProfileStatsVariant::details("combat_stats").size(), 27u);
    EXPECT_EQ(ProfileStatsVariant::details_private().at(1).header, "profile_power");

    // The result holds exactly the given number of line breaks, since the closing "end" adds none:
    // lines(49) is 50 lines of text.
    const auto lines = [](int breaks) {
        std::string text;
        for (int i = 0; i < breaks; ++i)
            text += "line\n";
        return text + "end";
    };
    // The split starts at 50 breaks: 49 stay whole, while 50 give two pieces with 25 breaks in the
    // first. With 100, halving gives 50 and 50, and each half is long enough to split again, hence
    // four.
    EXPECT_EQ(ProfileCommentUtil::pieces(lines(49)).size(), 1u);
    const auto two = ProfileCommentUtil::pieces(lines(50));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::count(two[0].begin(), two[0].end(), '\n'), 25) << "the first half keeps the middle break";
    EXPECT_EQ(ProfileCommentUtil::pieces(lines(100)).size(), 4u);
    EXPECT_EQ(ProfileCommentUtil::pieces("see www.example.com now")[0].find("example"), std::string::npos);
    // The id joins user, empire and comment in that order. The user id does not fit in 32 bits, so
    // a narrowed integer would show up here.
    EXPECT_EQ(ProfileCommentUtil::comment_elem_id(
                  {{"comment_id", 9}, {"commenter", {{"user_id", 123456789012345}, {"empire_id", 2}}}}),
              "comment_123456789012345_2_9");
}

TEST_F(SocialTablesTest, BlogPostsCountInThePlayersLanguageAndRaiseTheAlert) {
    EmpireBadge::initialize({{"unread_blog_posts", {{"remove", Value::list()}}}});
    EXPECT_EQ(EmpireBadge::unread_count(), 0u) << "no add list: only the clear";
    int posted = 0;
    // Registered after initialize, so the counter sees only what the later payloads cause.
    const Connection count =
        ZRNotificationCenter::GetInstance().addObserver(EmpireBadge::kPostCountUpdatedNotification, [&] { ++posted; });
    // Posts 1 and 3 are in English and make the unread count 2. Post 2 is French and stays out of
    // it, yet its alert value of 2 still becomes blogAlert.
    EmpireBadge::applyPayload({{"add", Value::list({Value::list({1, "en", 0}), Value::list({2, "fr", 2}),
                                                    Value::list({3, "en", 0, "mini_blog_short"})})}});
    EXPECT_EQ(EmpireBadge::unread_count(), 2u);
    EXPECT_EQ(States::GetInstance().get("unreadBlogCount").number(), 2);
    EXPECT_EQ(States::GetInstance().get("blogAlert").number(), 2) << "another language's alert still counts";
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(EmpireBadge::miniBlogScheduled()) << "not in the city scene";
    // Post 3 was added with a subtype but is removed without one, so the unread count drops from 2
    // to 1 while the mini blog list keeps its entry.
    EmpireBadge::applyPayload({{"remove", Value::list({Value::list({3, "en"})})}});
    EXPECT_EQ(EmpireBadge::unread_count(), 1u);
    EXPECT_EQ(EmpireBadge::miniBlogPosts().size(), 1u) << "a removal without subtype leaves the mini blog";
    // Post 4 is French, which the ordinary add above would have left out of the count.
    EmpireBadge::applyPayload({{"full_sync", true}, {"add", Value::list({Value::list({4, "fr", 0})})}});
    EXPECT_EQ(EmpireBadge::unread_count(), 1u) << "a full sync counts every language";
}

TEST_F(SocialTablesTest, AnnouncementsPassTheTutorialAndIsolationAndWaitForTheirEvent) {
    // The empire's isolation_id is 3: a payload without one passes, a matching one passes, and 4
    // is refused.
    EXPECT_TRUE(UlvAnnouncements::canShowGlobalAnnouncement({{"title", "t"}}));
    EXPECT_TRUE(UlvAnnouncements::canShowGlobalAnnouncement({{"isolation_id", 3}}));
    EXPECT_FALSE(UlvAnnouncements::canShowGlobalAnnouncement({{"isolation_id", 4}}));
    // Both payloads name event 7, so each is refused and held back, but they share one waiting
    // slot.
    EXPECT_FALSE(UlvAnnouncements::canShowGlobalAnnouncement({{"expert_event_id", 7}, {"n", 1}}));
    EXPECT_FALSE(UlvAnnouncements::canShowGlobalAnnouncement({{"expert_event_id", 7}, {"n", 2}}));
    EXPECT_EQ(UlvAnnouncements::delayedGlobalCount(), 1u) << "a later payload for the event replaces the first";
    // Game event announcements are held in a count of their own, apart from the global ones.
    UlvAnnouncements::_GameEventAnnouncementRTE("EVENT_GAMEEVENT_ANNOUNCEMENT", {{"expert_event_id", 8}});
    EXPECT_EQ(UlvAnnouncements::delayedGameEventCount(), 1u);
    EXPECT_FALSE(UlvAnnouncements::canShowAnnouncement()) << "no city, world or province scene";
    EXPECT_FALSE(GlobalAnnouncementVariant::ShouldDelayHide());
}

TEST_F(SocialTablesTest, AYoungPlayerInALockedProvinceCannotSendButTheListenersStillRun) {
    syncRecord("Province", "1", {{"status", 1}});
    EXPECT_FALSE(ChatController::isSendRestricted()) << "an open province";
    syncRecord("Province", "1", {{"status", ChatController::kProvinceStatusLocked}});
    // A precondition: a player above this level would not show the restriction, and the next check
    // would fail for the wrong reason.
    ASSERT_LE(Empire::getLevel(), ChatController::CHAT_RESTRICTION_LEVEL);
    EXPECT_TRUE(ChatController::isSendRestricted());
    int heard = 0;
    const Connection listener = ChatController::GetInstance().onChat([&] { ++heard; });
    // The last argument marks a send from the input. Such a send is refused but still reaches the
    // listeners; the same call with false is refused without reaching them.
    EXPECT_FALSE(ChatController::GetInstance().sendMsg("hi", false, false, true));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(ChatController::GetInstance().sendMsg("hi", false, false, false));
    EXPECT_EQ(heard, 1) << "only sends from the input";
}

TEST_F(SocialTablesTest, RepeatedAllianceNotificationsLeaveOneWelcomeRequestPerRoomType) {
    ChatController& chat = ChatController::GetInstance();
    // Measured first because the queue may already hold requests from login.
    const std::size_t before = chat.requestQueue.size();
    for (int i = 0; i < 3; ++i)
        ZRNotificationCenter::GetInstance().post("AllianceSync", Value::map());
    // Connecting again between the two bursts must not add a request: six notifications still
    // leave a single one for the alliance's room.
    chat.connectListener();
    for (int i = 0; i < 3; ++i)
        ZRNotificationCenter::GetInstance().post("AllianceSync", Value::map());
    chat.setAllianceWelcomeMsg(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE_GROUP);
    EXPECT_EQ(chat.requestQueue.size(), before + 2) << "one for the alliance's room, one for the group's";
    // The controller is shared by the whole process, so its listeners are disconnected before the
    // next test.
    chat.disconnectListener(false);
}

} // namespace
} // namespace veldrane
