/*
 * Feeds the mail code from outside and counts what it asks in return. Pushed events and
 * application notifications go in, the scripted server answers email/get_message_set by hand, and
 * the tests read the request count, the stored threads and the dirty flags. The fixture logs in
 * and syncs a player before it resets the mail. Setting metadata.loaded[1] stands in for a loaded
 * first page, because new mail for an unloaded mailbox asks for nothing.
 */
#include "game/social/mail/MailController.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The parent serves as both parent_id and reply_to_id, and 0 lets the message start its own
// thread. The time is 100 + id, so a higher id is also the newer one.
Value record(std::int64_t id, int isRead, std::int64_t parent = 0) {
    return {{"message_id", id},  {"parent_id", parent}, {"reply_to_id", parent},
            {"is_read", isRead}, {"from", "Ash"},       {"timestamp", 100 + id}};
}

class MailServiceTest : public testing::Test {
protected:
    MailServiceTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.frames(2);
        client.allowLog("not built");
        QELMail::resetMail(false);
    }

    QDMailbox& inbox() { return *QELMail::mail()->getMailbox("inbox"); }
    int fetches() { return client.server().count("email/get_message_set"); }

    void newMail(int mailboxId = 1) {
        client.server().pushEvent("EVENT_EMAIL", {{"mailbox_id", mailboxId}});
        client.frame();
    }

    TestClient client{{.game = true}};
};

TEST_F(MailServiceTest, NewMailIsFetchedOnlyForLoadedMailboxesAtMostOnceEveryFiveSeconds) {
    newMail();
    EXPECT_EQ(fetches(), 0);

    QELMail::GetInstance().metadata.loaded[1] = true;
    // The second id lies in the range of mail to many players. The request below is bounded by 40,
    // so that range does not count towards the newest id held.
    inbox().addMessage(MailMessage::FromValue(record(40, 1)), true);
    inbox().addMessage(MailMessage::FromValue(record(std::int64_t{1} << 47, 1)), true);
    newMail();
    ASSERT_EQ(fetches(), 1);
    const auto& request = client.server().last("email/get_message_set");
    EXPECT_EQ(request.params["mailbox_id"_k].integer(), 1);
    EXPECT_EQ(request.params["last_message_id"_k].integer(), 0);
    EXPECT_EQ(request.params["bounding_message_id"_k].integer64(), 40);
    EXPECT_EQ(request.params["page_size"_k].integer(), 5);

    // Events come one and two seconds after the first fetch and only leave another one due. At 5.2
    // seconds a single fetch goes out for both, six idle seconds add none, and the event after
    // them fetches at once.
    client.advance(1);
    newMail();
    client.advance(1);
    newMail();
    EXPECT_EQ(fetches(), 1);
    client.advance(3.2);
    EXPECT_EQ(fetches(), 2);
    client.advance(6);
    EXPECT_EQ(fetches(), 2);
    newMail();
    EXPECT_EQ(fetches(), 3);
}

TEST_F(MailServiceTest, AResetCancelsAPendingFetch) {
    QELMail::GetInstance().metadata.loaded[1] = true;
    newMail();
    // This second event falls within the five seconds and leaves a fetch waiting, which the reset
    // has to drop.
    newMail();
    QELMail::resetMail(false);
    client.advance(6);
    EXPECT_EQ(fetches(), 1);
}

TEST_F(MailServiceTest, NewMailFillsTheMailboxAndTellsOfIt) {
    QELMail::GetInstance().metadata.loaded[1] = true;
    std::vector<int> updated;
    auto observer =
        ZRNotificationCenter::GetInstance().addObserver(kMailboxUpdatedNotification, [&](const Notification& posted) {
            updated.push_back(posted.userInfo["mailbox_id"_k].integer());
        });
    newMail();
    client.server()
        .next("email/get_message_set")
        .answer({{"message_list", Value::list({record(7, 0), record(8, 1, 7)})}});
    client.frame();
    EXPECT_EQ(updated, (std::vector<int>{1}));
    // Message 8 names 7 as its parent, so two messages make one thread.
    EXPECT_EQ(inbox().threadCount(), 1);
    EXPECT_EQ(inbox().messageCount(), 2);
    EXPECT_TRUE(inbox().dirty);
    EXPECT_TRUE(QELMail::GetInstance().metadata.dirty[1]);
}

TEST_F(MailServiceTest, AnEmptyPageChangesNothingAndAFullMailboxStopsOfferingMore) {
    EXPECT_EQ(QELMail::fillMailbox(&inbox(), {{"message_list", Value::list()}}, false), 0);
    EXPECT_FALSE(inbox().dirty);
    client.expectLog("ERROR in fillMailbox");
    EXPECT_EQ(QELMail::fillMailbox(nullptr, {}, false), 0);

    Value page = Value::list();
    for (int id = 1; id <= 503; ++id)
        page.push(record(id, 1));
    EXPECT_EQ(QELMail::fillMailbox(&inbox(), {{"message_list", page}}, false), 503);
    EXPECT_EQ(inbox().threadCount(), 503);
    // The page of 503 was taken whole, but these three later pages, with one new thread apiece,
    // are refused.
    for (int id = 600; id <= 602; ++id)
        QELMail::fillMailbox(&inbox(), {{"message_list", Value::list({record(id, 1)})}}, false);
    EXPECT_EQ(inbox().threadCount(), 503);
    EXPECT_FALSE(inbox().hasMore());
}

TEST_F(MailServiceTest, AnArchiveEventRemovesTheStoredMessage) {
    inbox().addMessage(MailMessage::FromValue(record(7, 0)), true);
    inbox().addMessage(MailMessage::FromValue(record(8, 0, 7)), true);
    client.server().pushEvent("EVENT_ARCHIVE_EMAIL", {{"mailbox_id", 1}, {"message_id", 8}});
    // Mailbox 9 is not the inbox, so message 7 must stay although the inbox holds that id.
    client.server().pushEvent("EVENT_ARCHIVE_EMAIL", {{"mailbox_id", 9}, {"message_id", 7}});
    client.frame();
    EXPECT_FALSE(inbox().getMessageById(8));
    EXPECT_EQ(inbox().getThreadById(7)->count(), 1u);
}

TEST_F(MailServiceTest, TheControllerOpensTheMailAndAReturnFromSleepMarksEveryMailboxDirty) {
    // Called for its effect alone: it opens the mailboxes.
    MailController::GetInstance();
    ASSERT_TRUE(QELMail::mail()->getMailbox("notice"));
    EXPECT_FALSE(inbox().dirty);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    client.frame();
    EXPECT_TRUE(inbox().dirty);
    EXPECT_TRUE(QELMail::GetInstance().metadata.dirty[4]);
}

} // namespace
} // namespace veldrane
