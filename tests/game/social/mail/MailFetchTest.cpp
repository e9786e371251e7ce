/*
 * Tests how older mail is fetched page by page, for a whole mailbox and for a single thread. A
 * test asks the view for more, runs a frame so the request reaches the scripted server, answers
 * it, and runs another frame so the reply is taken in. The page's length against the limit of 10
 * then decides whether more can be fetched.
 */
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Ids run downwards from newest, so page(499, 9) holds 499 to 491. A nonzero parent puts every
// message in that thread.
Value page(std::int64_t newest, int count, std::int64_t parent = 0) {
    Value list = Value::list();
    for (int i = 0; i < count; ++i) {
        const std::int64_t id = newest - i;
        list.push({{"message_id", id},
                   {"parent_id", parent},
                   {"reply_to_id", parent == 0 ? 0 : parent},
                   {"is_read", 1},
                   {"from", "Ash"},
                   {"timestamp", id}});
    }
    return {{"message_list", list}};
}

class MailFetchTest : public testing::Test {
protected:
    MailFetchTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.frames(2);
        client.allowLog("not built");
        QELMail::resetMail(false);
        // Set after the reset, so the view points at the inbox that the reset leaves behind.
        view().mailbox = &inbox();
    }

    MailData& view() { return MailData::GetInstance(); }
    QDMailbox& inbox() { return *QELMail::mail()->getMailbox("inbox"); }

    ScriptedRequest& older(std::int64_t lastId) {
        view().getMoreMessagesV2(lastId, false);
        client.frame();
        return client.server().next("email/get_message_set");
    }

    TestClient client{{.game = true}};
};

TEST_F(MailFetchTest, AShortPageEndsTheMailboxsMoreAndAFullOneBringsItBack) {
    ScriptedRequest& first = older(500);
    EXPECT_EQ(first.params["last_message_id"_k].integer64(), 500);
    EXPECT_EQ(first.params["limit"_k].integer(), 10);
    EXPECT_EQ(first.params["bounding_message_id"_k].integer(), 0);
    // Nine messages are fewer than the limit of 10, which marks the end of the mailbox.
    first.answer(page(499, 9));
    client.frame();
    EXPECT_FALSE(inbox().hasMore());
    EXPECT_EQ(inbox().messageCount(), 9);
    EXPECT_TRUE(QELMail::GetInstance().metadata.loaded[1]);
    EXPECT_FALSE(view().working);

    // Once cleared, the flag came back on no later page; a full page now sets it again.
    older(0).answer(page(700, 10));
    client.frame();
    EXPECT_TRUE(inbox().hasMore());

    // A failed fetch must leave the flag and the messages alone: the count stays at 9 + 10 = 19.
    client.allowLog("no_mail_today");
    older(491).fail("no_mail_today");
    client.frame();
    EXPECT_TRUE(inbox().hasMore());
    EXPECT_EQ(inbox().messageCount(), 19);
}

TEST_F(MailFetchTest, AThreadPageFetchesBelowItsOldestMessageAndEndsWhenShort) {
    // The thread starts with messages 60 and 59, so the next fetch must name 59 as its last
    // message.
    QELMail::fillMailbox(&inbox(), page(60, 2, 40), false);
    view().thread = inbox().getThreadById(40);
    ASSERT_TRUE(view().thread && view().thread->hasMore());

    view().getMoreMessagesThread(false);
    client.frame();
    ScriptedRequest& request = client.server().next("email/get_thread_message_set");
    EXPECT_EQ(request.params["thread_id"_k].integer64(), 40);
    EXPECT_EQ(request.params["last_message_id"_k].integer64(), 59);
    EXPECT_EQ(request.params["limit"_k].integer(), 10);
    request.answer(page(58, 3, 40));
    client.frame();
    EXPECT_FALSE(view().thread->hasMore());
    // Two messages plus three make five. The thread is looked up again through the inbox, so the
    // mailbox and the view must agree.
    EXPECT_EQ(inbox().getThreadById(40)->count(), 5u);
    EXPECT_FALSE(inbox().getThreadById(40)->hasMore());
}

} // namespace
} // namespace veldrane
