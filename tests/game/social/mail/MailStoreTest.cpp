/*
 * Exercises the mail store against its database: messages go in through a mailbox's addMessage,
 * and threads, ids, counts and flags are read back. Threads are numbered from 1 with the oldest
 * first, and the tests that add messages by hand call sync() before they read thread counts or
 * positions. Several tests call resetMail in the middle to see what outlives it: with false the
 * stored mail stays, with true it is emptied. Contacts, sender search and the localising of
 * message texts are tested on the same fixture.
 */
#include "framework/engine/LanguageMapping.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailContent.h"
#include "game/social/mail/QDMailSQL.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/storage/FileManager.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veldrane {
namespace {

// 2^46, about 7.04 * 10^13, is the first id that counts as mail to many players. The bound is
// inclusive: the order test below uses kGlobal itself and finds it sorted as global.
constexpr std::int64_t kGlobal = std::int64_t{1} << 46;

// A parent of 0 makes the message the head of a thread of its own, while any other value puts it
// in the thread of that id. Messages are unread unless told otherwise, so a test that finds
// is_read at 1 knows that the store set it.
MailMessage letter(std::int64_t id, std::int64_t parent, std::int64_t timestamp, std::string from = "Ash",
                   int isRead = 0) {
    MailMessage message;
    message.message_id = id;
    message.parent_id = parent;
    message.reply_to_id = parent == 0 ? 0 : parent;
    message.timestamp = timestamp;
    message.from = std::move(from);
    message.subject = "Hello";
    message.body = "Body " + std::to_string(id);
    message.is_read = isRead;
    return message;
}

class MailStoreTest : public testing::Test {
protected:
    // The player has to be known before the mail is reset, because the database file is named
    // after the player.
    MailStoreTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.frames(2);
        client.allowLog("not built");
        QELMail::resetMail(false);
    }

    QDMail& mail() { return *QELMail::mail(); }
    // Looks the mailbox up anew on every call, so a test can ask again after resetMail. The name
    // must be one that the mail root has, since the result is dereferenced.
    QDMailbox& box(std::string_view name) { return *mail().getMailbox(name); }

    TestClient client{{.game = true}};
};

TEST_F(MailStoreTest, TheDatabaseFileIsNamedAfterThePlayerAndKeepsLargeIdsExactly) {
    const std::string expected = platform::FileManager::GetInstance().getDocumentDirectory() + "/Mail_1_1_" +
                                 LanguageMapping::GetOsLangCode() + "_8.sqlite3";
    EXPECT_EQ(QDMailSQL::GetInstance().getDBFilePath(), expected);
    EXPECT_EQ(box("inbox").id, 1);
    EXPECT_EQ(box("notice").id, 4);

    QDMailbox& inbox = box("inbox");
    // Mail sent to many players at once has ids past 10^14.
    const std::int64_t big = 4'000'000'001;
    // Above 2^46, so this id counts as global, while the ids around 4 * 10^9 are ordinary ones
    // that no longer fit into 32 bits.
    const std::int64_t global = 100'000'000'000'007;
    MailMessage first = letter(big, 0, 100);
    // Only the first message gets attachments and an adornment. Its reply shows further down that
    // an absent field comes back absent and not as zero.
    first.attachments = Value::list({Value{{"type", "qel/report"}, {"report_type", 38}}});
    first.adornment_index = 3;
    inbox.addMessage(first, true);
    inbox.addMessage(letter(big + 1, big, 101), true);
    inbox.addMessage(letter(global, 0, 102), true);
    inbox.sync();

    EXPECT_EQ(inbox.threadCount(), 2);
    // The first id is that of the newest thread, at time 102. The server's first id passes over
    // global mail and gives the reply, 4000000002, and the last id is the oldest message,
    // 4000000001.
    EXPECT_EQ(inbox.getFirstMessageId(), global);
    EXPECT_EQ(inbox.getFirstServerMessageId(), big + 1);
    EXPECT_EQ(inbox.getLastMessageId(), big);
    EXPECT_EQ(inbox.newest, global);

    const std::optional<QDThread> thread = inbox.getThreadById(big);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->message_ids, (std::vector<std::int64_t>{big, big + 1}));
    // Here first means the message to display, not the one at index 0. Both are unread, so the
    // later one is chosen.
    EXPECT_EQ(thread->first->message_id, big + 1);
    EXPECT_EQ(thread->messages[0].attachments.at(0)["report_type"_k].integer(), 38);
    EXPECT_EQ(thread->messages[0].adornment_index.integer(), 3);
    EXPECT_TRUE(thread->messages[1].adornment_index.isAbsent());
    EXPECT_TRUE(thread->messages[0].preview.isAbsent());
    EXPECT_EQ(inbox.getThread(2)->id, global);
    // Two threads have the positions 1 and 2, and a position on either side gives nothing.
    EXPECT_FALSE(inbox.getThread(3));
    EXPECT_FALSE(inbox.getThread(0));
    struct stat status{};
    ASSERT_EQ(::stat(expected.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the player's mail is the player's alone";
}

/// Whatever a letter's attachments say, the tag that the server gives its sender is the one shown, an empty one too;
/// only where the server says nothing may an attachment tell it. The store keeps the difference.
TEST_F(MailStoreTest, TheServersTagOfASenderStandsOverAnAttachmentsAndTheStoreKeepsIt) {
    const Value claimed = Value::list({Value{{"type", "qel/alliance"}, {"payload", R"({"alliance_tag":"ADMIN"})"}}});
    struct Case {
        std::optional<std::string> tag;
        std::string shown;
    };
    // An empty tag and a missing tag differ: the empty one is the server's word that the sender
    // has none and hides ADMIN, and only the missing one lets the attachment's tag through.
    const Case cases[] = {{"", ""}, {"WAY", "WAY"}, {std::nullopt, "ADMIN"}};
    QDMailbox& inbox = box("inbox");
    std::int64_t id = 10;
    // The id is raised before use, so the cases get the threads 11, 12 and 13 and cannot meet in
    // the store.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.value_or("(none)"));
        MailMessage message = letter(++id, 0, 100);
        message.alliance_tag = c.tag;
        message.attachments = claimed;
        // The tag takes two ways that could each lose the difference between empty and missing:
        // through a Value record and back here, and through the database below.
        EXPECT_EQ(MailData::getAllianceTag(MailMessage::FromValue(message.toValue())), c.shown);
        inbox.addMessage(message, true);
        inbox.sync();
        const std::optional<QDThread> stored = inbox.getThreadById(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->messages[0].alliance_tag, c.tag);
        EXPECT_EQ(MailData::getAllianceTag(stored->messages[0]), c.shown);
    }
}

TEST_F(MailStoreTest, AnEmptyMailboxHasNoBoundsAndOnlyGlobalMailHasNoServerBound) {
    QDMailbox& reports = box("reports");
    EXPECT_FALSE(reports.getFirstMessageId());
    EXPECT_FALSE(reports.getLastMessageId());
    EXPECT_FALSE(reports.getThread(1));
    reports.addMessage(letter(kGlobal + 5, 0, 10), true);
    // The only message held is a global one, so there is a newest message but none that could
    // bound a request to the server.
    EXPECT_FALSE(reports.getFirstServerMessageId());
    EXPECT_EQ(reports.getFirstMessageId(), kGlobal + 5);
}

TEST_F(MailStoreTest, ThreadsOfOneTimeKeepTheOrderOfTheirIdsAndGlobalMailCountsAsTheOlder) {
    QDMailbox& inbox = box("inbox");
    // Added out of order on purpose, so that the order of arrival cannot pass for the order of
    // ids.
    for (const std::int64_t id : {30, 10, 20})
        inbox.addMessage(letter(id, 0, 500), true);
    inbox.addMessage(letter(5, 0, 400), true);
    // Letters to many players, two of the same second as the player's own and one a second later: the list, newest
    // first, shows the player's own letters of that second above the global ones.
    inbox.addMessage(letter(kGlobal + 1, 0, 500), true);
    inbox.addMessage(letter(kGlobal, 0, 500), true);
    inbox.addMessage(letter(kGlobal + 2, 0, 501), true);
    inbox.sync();
    std::vector<std::int64_t> order;
    for (int position = 1; position <= inbox.threadCount(); ++position)
        order.push_back(inbox.getThread(position)->id);
    // Time decides first: 5 at 400 leads and kGlobal + 2 at 501 ends the list. Within 500 the
    // global ids come before the player's own, and inside both groups the lower id comes first.
    EXPECT_EQ(order, (std::vector<std::int64_t>{5, kGlobal, kGlobal + 1, 10, 20, 30, kGlobal + 2}));
    EXPECT_EQ(inbox.getThreadIndexById(20), 5);
}

TEST_F(MailStoreTest, A501stThreadPushesOutTheOldestOnlyWhenBumpingIsAllowed) {
    QDMailbox& inbox = box("inbox");
    for (int thread = 1; thread <= 501; ++thread)
        inbox.addMessage(letter(thread, 0, 1000 + thread), true);
    inbox.sync();
    ASSERT_EQ(inbox.threadCount(), 501);
    EXPECT_TRUE(inbox.exceedsCapacity());

    // Without bumping, a full mailbox turns the message away and stores nothing of it.
    const MailAddResult refused = inbox.addMessage(letter(900, 0, 5000), false);
    EXPECT_TRUE(refused.atCapacity);
    EXPECT_FALSE(inbox.getThreadById(900));

    // The result says atCapacity here too although the letter is stored, so a caller cannot take
    // that flag alone for a refusal.
    const MailAddResult bumped = inbox.addMessage(letter(901, 0, 5001), true);
    EXPECT_TRUE(bumped.atCapacity);
    inbox.sync();
    EXPECT_EQ(inbox.threadCount(), 501);
    // The oldest thread, at time 1001, goes together with its message row. That differs from
    // removeThread, which leaves the rows.
    EXPECT_FALSE(inbox.getThreadById(1));
    EXPECT_FALSE(inbox.getMessageById(1));
    EXPECT_TRUE(inbox.getThreadById(901));
    EXPECT_EQ(inbox.getThread(1)->id, 2);
}

TEST_F(MailStoreTest, AMailboxOf500ThreadsTakesOneMoreWithoutBumping) {
    QDMailbox& inbox = box("inbox");
    // All 500 go in with bumping forbidden, and so does the next one. The mailbox counts as full
    // only once it already holds 501.
    for (int thread = 1; thread <= 500; ++thread)
        inbox.addMessage(letter(thread, 0, 1000 + thread), false);
    inbox.sync();
    EXPECT_FALSE(inbox.addMessage(letter(600, 0, 9000), false).atCapacity);
    inbox.sync();
    EXPECT_EQ(inbox.threadCount(), 501);
}

TEST_F(MailStoreTest, ASeventeenthMessageArchivesTheOldestOfItsThread) {
    QDMailbox& inbox = box("inbox");
    // Ids 101 to 116 all name 100 as their parent, which itself is never stored. They fill one
    // thread to its limit of 16.
    for (int id = 1; id <= 16; ++id)
        inbox.addMessage(letter(100 + id, 100, 1000 + id), true);
    EXPECT_EQ(client.server().count("email/archive_message"), 0);

    inbox.addMessage(letter(117, 100, 2000), true);
    client.frame();
    // One archive request goes out, for 101 as the oldest, and the thread then runs from 102 to
    // 117 with the time of its newest message.
    ASSERT_EQ(client.server().count("email/archive_message"), 1);
    const auto& request = client.server().last("email/archive_message");
    EXPECT_EQ(request.params["message_id"_k].integer64(), 101);
    EXPECT_EQ(request.params["mailbox_id"_k].integer(), 1);

    const std::optional<QDThread> thread = inbox.getThreadById(100);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->count(), 16u);
    EXPECT_EQ(thread->message_ids.front(), 102);
    EXPECT_EQ(thread->timestamp, 2000);
    // The dropped row stays; the thread just no longer lists it.
    EXPECT_TRUE(inbox.getMessageById(101));
}

TEST_F(MailStoreTest, TheDisplayMessageIsTheLastUnreadOneAndReadMarksReachTheStoreWhenSaved) {
    QDMailbox& inbox = box("inbox");
    // Only the oldest of the three is unread, so the display message must be 7 and not simply the
    // newest.
    inbox.addMessage(letter(7, 0, 10, "Ash", 0), true);
    inbox.addMessage(letter(8, 7, 11, "Ash", 1), true);
    inbox.addMessage(letter(9, 7, 12, "Ash", 1), true);
    std::optional<QDThread> thread = inbox.getThreadById(7);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->first->message_id, 7);
    EXPECT_FALSE(thread->hasMore());
    EXPECT_FALSE(inbox.isMailboxRangeRead({7}));
    EXPECT_TRUE(inbox.isMailboxRangeRead({}));

    // With nothing left unread, the display message falls back to the last one, 9. The mark is
    // made on this copy of the thread, and saveThread carries it to the stored message.
    thread->markAsReadById(7);
    EXPECT_EQ(thread->first->message_id, 9);
    inbox.saveThread(&*thread);
    EXPECT_EQ(inbox.getMessageById(7)->is_read, 1);

    MailMessage undated = letter(50, 0, 0);
    // A message without a time gives its thread the current one, which is not earlier than the
    // client's start time.
    undated.timestamp.reset();
    const QDThread fresh(undated);
    EXPECT_GE(fresh.timestamp, static_cast<std::int64_t>(TestClient::kStartTime));
    // Message 60 belongs to thread 55, whose head is not held, so there is more to fetch. Thread 7
    // above holds its own head and has nothing more.
    QDThread open(letter(60, 55, 10));
    EXPECT_TRUE(open.hasMore());
}

TEST_F(MailStoreTest, SavedMailIsStoredReadAndRemovingTheLastMessageRemovesItsThread) {
    QDMailbox& saved = box("saved");
    // The letter comes in unread, and the saved mailbox stores it as read.
    saved.addMessage(letter(3, 0, 10), true);
    EXPECT_EQ(saved.getMessageById(3)->is_read, 1);

    EXPECT_EQ(saved.removeMessage(*saved.getMessageById(3)), 0u);
    EXPECT_FALSE(saved.getThreadById(3));
    EXPECT_EQ(saved.messageCount(), 0);
}

TEST_F(MailStoreTest, ReadBySenderBindsTheNameAndTouchesNothingElse) {
    QDMailbox& inbox = box("inbox");
    // The name holds both kinds of quote and a condition that would match every row if it were
    // read as SQL. The second sender differs only in case and must stay unread, as the name is
    // compared exactly.
    const std::string tricky = "O'Hara\" OR 1=1 --";
    inbox.addMessage(letter(1, 0, 10, tricky), true);
    inbox.addMessage(letter(2, 0, 11, "o'hara\" or 1=1 --"), true);
    inbox.addMessage(letter(3, 0, 12, "Ash"), true);
    inbox.markAllReadFromUser(tricky);
    EXPECT_EQ(inbox.getMessageById(1)->is_read, 1);
    EXPECT_EQ(inbox.getMessageById(2)->is_read, 0);
    EXPECT_EQ(inbox.getMessageById(3)->is_read, 0);

    // A block event marks the blocked player's mail as read, through the same effect as the direct
    // call above.
    client.server().pushEvent("EVENT_BLOCK_ADD", {{"blocked_empire_name", "Ash"}});
    client.frame();
    EXPECT_EQ(inbox.getMessageById(3)->is_read, 1);
}

TEST_F(MailStoreTest, RemovedThreadsLeaveTheirMessagesAndAnEmptiedMailboxForgetsItsFlags) {
    QDMailbox& inbox = box("inbox");
    inbox.addMessage(letter(1, 0, 10), true);
    inbox.addMessage(letter(2, 0, 11), true);
    inbox.sync();
    const std::optional<QDThread> thread = inbox.getThreadById(1);
    inbox.removeThread(&*thread);
    EXPECT_EQ(inbox.threadCount(), 1);
    EXPECT_EQ(inbox.messageCount(), 2);

    // A thread without messages is not stored when saved.
    QDThread empty;
    empty.id = 40;
    inbox.saveThread(&empty);
    EXPECT_FALSE(inbox.getThreadById(40));

    // The flag that no more mail exists is stored and survives a plain reset. deleteMailbox drops
    // the stored flag but leaves it in the open mailbox object, so it shows as true only after
    // another reset.
    inbox.markMailboxAsMore(false);
    QELMail::resetMail(false);
    QDMailbox& again = box("inbox");
    EXPECT_FALSE(again.hasMore());
    again.deleteMailbox();
    EXPECT_EQ(again.messageCount(), 0);
    EXPECT_EQ(again.threadCount(), 0);
    EXPECT_FALSE(again.newest);
    EXPECT_FALSE(again.hasMore());
    QELMail::resetMail(false);
    EXPECT_TRUE(box("inbox").hasMore());
}

TEST_F(MailStoreTest, AFlushLeavesAnEmptyDatabase) {
    box("inbox").addMessage(letter(1, 0, 10), true);
    QELMail::resetMail(true);
    EXPECT_EQ(box("inbox").messageCount(), 0);
    EXPECT_TRUE(box("inbox").hasMore());
    EXPECT_EQ(QDMailSQL::GetInstance().count, 4);
}

TEST_F(MailStoreTest, SearchFindsSendersAsPlainTextWhateverTheirCase) {
    QDMailbox& inbox = box("inbox");
    inbox.addMessage(letter(1, 0, 10, "Ash.Wood"), true);
    inbox.addMessage(letter(2, 0, 11, "AshXWood"), true);
    inbox.addMessage(letter(3, 0, 12, "Birch"), true);
    inbox.sync();
    const auto ids = [](const std::vector<MailMessage>& found) {
        std::vector<std::int64_t> result;
        for (const MailMessage& message : found)
            result.push_back(message.message_id);
        return result;
    };
    // The search text is trimmed and its case ignored, but the point stands for itself: AshXWood
    // is not found. An empty text finds all messages.
    EXPECT_EQ(ids(inbox.findMessages(" ash.", "from")), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(ids(inbox.findMessages("", "from")), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(inbox.findMessages("ash", "subject,language").empty());
}

TEST_F(MailStoreTest, ContactsAreTrimmedKeptOnceAndSuggestedByPrefix) {
    EXPECT_TRUE(QDMail::canReply(std::nullopt));
    EXPECT_TRUE(QDMail::canReply(""));
    EXPECT_FALSE(QDMail::canReply("SYSTEM"));
    setConstant("GAME", "system_user", "Herald");
    EXPECT_FALSE(QDMail::canReply("herald"));

    QDMail& root = mail();
    // The province prefix and the blanks fall away, so the first two are one contact under the key
    // rowan, with the first spelling kept. #12Alder has no blank after the number and keeps it,
    // and the system's name is not taken in, which leaves four.
    root.addContact({.user_name = "  #12 Rowan "});
    root.addContact({.user_name = "rowan"});
    root.addContact({.user_name = "#12Alder"});
    root.addContact({.user_name = "ash"});
    root.addContact({.user_name = "Ash.b%"});
    root.addContact({.user_name = "System"});
    ASSERT_EQ(root.getContacts().size(), 4u);
    EXPECT_EQ(root.getContacts().at("rowan").user_name, "Rowan");
    // Prefixes match in any case, but the results are sorted by their bytes, which puts the
    // capital A before the small one.
    EXPECT_EQ(root.suggestionsForFragment("A"), (std::vector<std::string>{"Ash.b%", "ash"}));
    EXPECT_EQ(root.suggestionsForFragment("ash.b%"), (std::vector<std::string>{"Ash.b%"}));
    EXPECT_EQ(root.suggestionsForFragment("#12a"), (std::vector<std::string>{"#12Alder"}));
    EXPECT_TRUE(root.suggestionsForFragment(std::nullopt).empty());
    EXPECT_EQ(root.suggestionsForFragment("").size(), 4u);

    root.removeContact("ASH");
    EXPECT_TRUE(root.saveContacts());
    // Senders found in the mailboxes are contacts too. After the reset, loadContacts joins them
    // with the saved ones, and ash stays away because it was removed before saving.
    box("inbox").addMessage(letter(1, 0, 10, "Willow"), true);
    box("saved").addMessage(letter(2, 0, 10, "Elm"), true);
    EXPECT_EQ(QDMailSQL::GetInstance().getContacts(), (std::vector<std::string>{"Elm", "Willow"}));

    QELMail::resetMail(false);
    mail().loadContacts();
    std::vector<std::string> names;
    for (const auto& [key, contact] : mail().getContacts())
        names.push_back(contact.user_name);
    EXPECT_EQ(names, (std::vector<std::string>{"#12Alder", "Ash.b%", "Elm", "Rowan", "Willow"}));
}

TEST_F(MailStoreTest, OnlyTextMessagesHaveTheirTextsLocalised) {
    // Only type 1 marks a subject and body as text keys. The types 0 and 2 keep even a string that
    // is a valid key as it was written.
    for (const int type : {0, 2}) {
        MailMessage message = letter(1, 0, 10);
        message.translation_type = type;
        message.subject = "email_no_subject";
        EXPECT_EQ(QDMailContent::prepareContent(message).subject, "email_no_subject");
    }
    MailMessage message = letter(1, 0, 10);
    message.translation_type = 1;
    message.subject = "email_no_subject";
    message.body = "email_no_subject";
    MailMessage& prepared = QDMailContent::prepareContent(message);
    // The message is changed in place and returned by reference, so the caller's own copy carries
    // the localised texts afterwards.
    EXPECT_EQ(&prepared, &message);
    EXPECT_EQ(message.subject, "(No subject)");
    EXPECT_EQ(message.body, "(No subject)");
    EXPECT_EQ(message.title, "");
}

TEST(MailDataTest, TrimFromDropsTheProvincePrefixOnly) {
    // The prefix is a number sign, digits and at least one blank at the start, with a name after
    // it. Without the blank, at the end, or with no name following, the text stays as it is.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  #12 Rowan ", "Rowan"},     {"#12Rowan", "#12Rowan"}, {"Rowan #3", "Rowan #3"},
        {"#7   Ash Wood", "Ash Wood"}, {"#12", "#12"},
    };
    for (const auto& [from, trimmed] : cases)
        EXPECT_EQ(MailData::trimFrom(from), trimmed) << from;
}

} // namespace
} // namespace veldrane
