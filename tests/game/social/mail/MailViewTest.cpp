/*
 * Plays the mail and compose screens through whole visits: pages are opened, requests answered by
 * hand and frames run, and the tests then read elements, stored mail and the requests sent. The
 * usual path is loadMail, a request for 20 messages, its answer, and rows built from the mailbox
 * by MailData. A first page shorter than 20 triggers a further request, so most tests start from
 * openFull, which pads the page. MailComposeTest adds helpers for writing letters to the same
 * fixture. Closing the compose page blocks it for a while, so tests that open it again advance the
 * clock by 2.1 seconds.
 */
#include "base/Json.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/events/GameEventSolo.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/ShareMailUtils.h"
#include "game/social/mail/compose/MailCompose.h"
#include "platform/app/ServerTime.h"
#include "platform/input/SoftKeyboard.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

/// Past 32 bits but below the ids of letters to many players, which count as the older within a second.
constexpr std::int64_t kLargeId = 70'000'000'012'345;

// All letters carry the same time, a minute before the client's start, so the rows are ordered by
// id alone: the higher id stands further up.
Value letter(std::int64_t id, std::int64_t parent = 0, int isRead = 0, std::string from = "Ash") {
    return {{"message_id", id},
            {"parent_id", parent},
            {"reply_to_id", parent},
            {"is_read", isRead},
            {"from", from},
            {"subject", "Subject " + std::to_string(id)},
            {"body", "Body of " + std::to_string(id)},
            {"timestamp", TestClient::kStartTime - 60}};
}

// A letter with a report attached. The report type is sent as text and the payload as JSON inside
// the record, so the screen has to cope with both.
Value battle(std::int64_t id, std::string_view status) {
    const Value payload = {{"combat_info", {{"status", status}}}, {"attacker_name", "Ash"}, {"defender_name", "Bram"}};
    Value message = letter(id);
    message.set(
        "attachments"_k,
        Value::list({Value{{"type", "qel/report"}, {"report_type", "38"}, {"payload", json::encode(payload)}}}));
    return message;
}

// Ids are read with 64 bits, or a large one would come back cut short. They keep the request's
// order, and a test that does not care about the order sorts them.
std::vector<std::int64_t> idsOf(const ScriptedRequest& request) {
    std::vector<std::int64_t> ids;
    for (const Value& id : request.json("message_ids"_k).items())
        ids.push_back(id.integer64());
    return ids;
}

Value page(std::initializer_list<Value> messages) {
    Value list = Value::list();
    for (const Value& message : messages)
        list.push(message);
    return {{"message_list", list}};
}

class MailViewTest : public testing::Test {
protected:
    // The scenes have to be set up before the first frames run, and the mail is reset last, once
    // the player is known.
    MailViewTest() {
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        client.frames(2);
        QELMail::resetMail(false);
    }

    MailData& view() { return MailData::GetInstance(); }
    QDMailbox& box(std::string_view name) { return *QELMail::mail()->getMailbox(name); }

    /// Opens the mail screen, and answers its first page.
    void openWith(const Value& firstPage) {
        UINavMenu::GetInstance().loadMail();
        client.frames(2);
        ScriptedRequest& first = client.server().next("email/get_message_set");
        // A first page asks for 20, the number that openFull pads its answers to.
        EXPECT_EQ(first.params["limit"_k].integer(), 20);
        first.answer(firstPage);
        client.frames(3);
    }

    /// Opens the mail screen on a full first page of these messages.
    void openFull(std::initializer_list<Value> messages) {
        Value list = Value::list();
        for (const Value& message : messages)
            list.push(message);
        // Fillers count up from id 1 and are already read, so messages with higher ids show above
        // them and unread counts are left alone. With one message given, 19 fillers follow.
        for (std::int64_t filler = 1; list.size() < 20; ++filler)
            list.push(letter(filler, 0, 1, "Scribe"));
        openWith({{"message_list", list}});
    }

    // Rows count from 1, as in getMessageByIndex, and only visible ones count. A number past the
    // last row gives null.
    Ref<rml::Element> row(int number) const {
        const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("wrapper");
        return number <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(number - 1)] : nullptr;
    }

    std::string text(std::string_view id) const { return screen.find(id)->GetInnerText(); }

    // Returns the message ids of the rows as text, from the top row down.
    std::vector<std::string> senders() {
        std::vector<std::string> shown;
        for (int row = 1; row <= view().getMessageCount(); ++row)
            if (const std::optional<MailMessage> message = view().getMessageByIndex(row))
                shown.push_back(std::to_string(message->message_id));
        return shown;
    }

    TestClient client{{.game = true}};
    // Built on the client, so it has to stay declared after it: members are constructed in this
    // order and destroyed in the reverse one.
    Screen screen{client};
};

TEST_F(MailViewTest, AFirstShortPageAsksForTenMoreBelowItAndRowsShowNewestFirst) {
    openWith(page({letter(kLargeId), letter(30), letter(20)}));
    ScriptedRequest& more = client.server().next("email/get_message_set");
    // Three messages are fewer than 20, so the screen asks by itself for ten more below the oldest
    // id it got, which is 20.
    EXPECT_EQ(more.params["limit"_k].integer(), 10);
    EXPECT_EQ(more.params["last_message_id"_k].integer64(), 20);
    more.answer(page({letter(10)}));
    client.frames(3);
    EXPECT_EQ(senders(), (std::vector<std::string>{std::to_string(kLargeId), "30", "20", "10"}));
    EXPECT_TRUE(view().isMailboxLoaded());
    // The second answer held one message of the ten asked for, and that short page ends the
    // mailbox.
    EXPECT_FALSE(box("inbox").hasMore());
    const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("wrapper");
    // Asserted before the first row is read, since the vector is indexed directly.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0]->GetElementById("subject_label_p")->GetInnerText(), "Subject " + std::to_string(kLargeId));
}

TEST_F(MailViewTest, TheSpinnerOfALoadingMailboxTurnsOverTheListAndClearOfTheTabs) {
    // The bounds are compared as drawn: the spinner must start below the tab bar and lie within
    // the list from top to bottom. An ASSERT in here leaves only the lambda, not the test.
    const auto clearOfTheTabs = [&](const char* when) {
        const Ref<rml::Element> spinner = screen.find("mail_spinner");
        ASSERT_TRUE(spinner) << when;
        const RectF turning = spinner->GetRenderedBounds();
        const RectF tabs = screen.find("email_tabbar")->GetRenderedBounds();
        const RectF list = screen.find("mail_wrap")->GetRenderedBounds();
        EXPECT_GE(turning.top(), tabs.bottom()) << when;
        EXPECT_GE(turning.top(), list.top()) << when;
        EXPECT_LE(turning.bottom(), list.bottom()) << when;
    };
    UINavMenu::GetInstance().loadMail();
    client.frames(2);
    screen.shoot("mail_inbox_loading");
    clearOfTheTabs("the first inbox");
    client.server().next("email/get_message_set").answer(page({}));
    client.frames(3);
    // Even an empty answer has to end the loading, or the spinner would turn for good over an
    // empty mailbox.
    EXPECT_FALSE(screen.find("mail_spinner"));

    screen.tap("reports");
    // The request of this tab is left unanswered, so its spinner is still turning when the bounds
    // are read.
    client.frames(2);
    clearOfTheTabs("the reports tab");
}

TEST_F(MailViewTest, ALongSenderNameStopsWellShortOfTheRowsDate) {
    // Row 1 has the long name, and row 2, with the lower id, is a report, so both kinds of cell
    // are measured.
    openFull({letter(90, 0, 0, "Lord Aldric the Unyielding of the Northern Marches"), battle(80, "win")});
    screen.shoot("mail_long_names");
    for (const int number : {1, 2}) {
        const Ref<rml::Element> cell = row(number);
        ASSERT_TRUE(cell) << number;
        const Ref<rml::Element> from = cell->GetElementById("from_label");
        // The date must not be empty, because the gap to an empty label would prove nothing.
        const Ref<rml::Element> date = cell->GetElementById("timestamp_label");
        EXPECT_FALSE(date->GetInnerText().empty()) << number;
        EXPECT_GE(date->GetRenderedBounds().left() - from->GetRenderedBounds().right(), 8) << number;
    }
}

TEST_F(MailViewTest, AnotherPlayersNameAndTextShowAsTextNeverAsMarkup) {
    // Both strings come from another player and would create elements if they were set as markup.
    // They are checked in the list and, for the name, on the opened page as well, since the two
    // are filled separately.
    Value tricky = letter(40, 0, 0, "<b>Mallory</b>");
    tricky.set("subject"_k, "<img src='x'/> hello");
    openFull({tricky});
    const Ref<rml::Element> top = row(1);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetElementById("from_label")->GetInnerText(), "<b>Mallory</b>");
    EXPECT_EQ(top->GetElementById("from_label")->GetNumChildren(), 0u) << "no element was made of the name";
    EXPECT_EQ(top->GetElementById("subject_label_p")->GetInnerText(), "<img src='x'/> hello");
    view().readMessage(1);
    client.frames(3);
    EXPECT_EQ(text("from"), "<b>Mallory</b>");
}

TEST_F(MailViewTest, OpeningAMessageMarksItReadOnceAndAReportOpensItsDocument) {
    openFull({letter(kLargeId, 0, 0), battle(400, "battlereport_glorious_victory")});
    // The large id puts the letter in row 1 and the report in row 2. The status gives the report
    // the colour of a glorious victory, and the letter has the one of plain mail.
    EXPECT_TRUE(row(2)->GetElementById("head_bar")->IsClassSet("type_bg_3")) << "a glorious victory";
    EXPECT_TRUE(row(1)->GetElementById("head_bar")->IsClassSet("type_bg_4"));

    screen.tap(row(1)->GetElementById("email_tableviewcell_content"));
    client.frames(3);
    ASSERT_TRUE(screen.isOpen("mail_view.rml"));
    EXPECT_EQ(text("subject"), "Subject " + std::to_string(kLargeId));
    ASSERT_EQ(client.server().count("email/mark_messages_read"), 1);
    const ScriptedRequest& read = client.server().last("email/mark_messages_read");
    EXPECT_EQ(idsOf(read), (std::vector<std::int64_t>{kLargeId})) << "a large id travels in full";
    // The source is the id of the mailbox that the message was opened from, and 1 is the inbox.
    EXPECT_EQ(read.params["source"_k].integer(), 1);
    // Next goes down the list from the letter to the report. The kinds use different documents, so
    // the letter's page has to give way to the report's.
    view().setNextMessage();
    client.frames(3);
    EXPECT_TRUE(screen.isOpen("battle_report.rml"));
    EXPECT_FALSE(screen.isOpen("mail_view.rml"));
    EXPECT_EQ(text("report_status"), "Glorious victory");
    EXPECT_EQ(text("defender_name"), "Bram");
    // Opening the letter and the report sent one read request apiece. Going back to the letter
    // must not send a third.
    view().setPrevMessage();
    client.frames(3);
    EXPECT_EQ(client.server().count("email/mark_messages_read"), 2) << "the letter is read already";
}

TEST_F(MailViewTest, ARowNamingASoloEventCountsDownToItsEndAndThenHidesTheCountdown) {
    client.server().always("gameevents/get_category_per_expert_event", "kill_elite_3");
    // The event ends 90 seconds from now, and the advances below are measured against that end.
    syncRecord("GameEventSolo", "7",
               {{"event_id", 7},
                {"event_type", 11},
                {"province_ids", Value::list({1})},
                {"visible_ts", serverTime() - 10},
                {"start_ts", serverTime() - 10},
                {"end_ts", serverTime() + 90}});
    GameEventSolo::GetAllSorted();
    client.frames(2);
    ASSERT_TRUE(GameEventSolo::Get("7"));
    Value notice = letter(70);
    // The payload's event_id is the only link between the notice and the event record.
    notice.set("attachments"_k,
               Value::list({Value{
                   {"type", "qel/report"}, {"report_type", "1"}, {"payload", json::encode(Value{{"event_id", 7}})}}}));
    openFull({notice});
    const Ref<rml::Element> top = row(1);
    ASSERT_TRUE(top);
    const Ref<rml::Element> container = top->GetElementById("countdown_timer_container");
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->IsClassSet("hide"));
    const Ref<rml::Element> shown = top->GetElementById("countdown_timer")->GetFirstChild();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->GetInnerText().empty());
    screen.shoot("mail_row_event_countdown");
    const std::string before = shown->GetInnerText();
    // About 60 of the 90 seconds are left after this, so the text has to differ from the one kept
    // above.
    client.advance(30);
    EXPECT_NE(shown->GetInnerText(), before) << "the time left goes down";
    EXPECT_TRUE(row(2)->GetElementById("countdown_timer_container")->IsClassSet("hide"))
        << "a row without an event keeps its countdown hidden";
    // 30 and 62 seconds make 92, just past the end at 90. The container is hidden as a whole
    // rather than left to show zero.
    client.advance(62);
    EXPECT_TRUE(container->IsClassSet("hide")) << "the event has ended";
}

TEST_F(MailViewTest, ChecksCountTheMessagesOfTheirThreadsAndBulkActionsKeepToWhatWasChecked) {
    openFull({letter(903, 901, 0), letter(902, 901, 0), letter(901, 0, 0), letter(802, 801, 0), letter(801, 0, 0)});
    // Row 1 stands for the thread 901 with three messages and row 2 for 801 with two. Checking
    // both rows counts 3 + 2 = 5 messages, not two rows.
    ASSERT_EQ(view().getMessageByIndex(1)->threadId(), 901);
    view().checkMessage(1);
    view().checkMessage(2);
    EXPECT_EQ(text("delete_count"), "(5)");
    EXPECT_EQ(text("read_count"), "(5)");

    // A new thread arrives on top before the archive is asked: the checked threads still go.
    QELMail::fillMailbox(&box("inbox"), page({letter(950)}), true);
    // The new thread takes row 1 and moves the checked ones to rows 2 and 3. The checks must
    // therefore hold on to threads and not to row numbers, or 950 would be archived.
    view().refreshTableView();
    client.frames(2);
    view().deleteCheckedMessages();
    ScriptedRequest& archive = client.server().next("email/archive_messages");
    std::vector<std::int64_t> archived = idsOf(archive);
    // The order in which the ids are sent is not part of the rule, so they are sorted before the
    // comparison.
    std::ranges::sort(archived);
    EXPECT_EQ(archived, (std::vector<std::int64_t>{801, 802, 901, 902, 903}));

    // Nothing is removed until the server agrees. After a failure the threads are still stored and
    // still checked, so the same call can be made again without checking anew.
    client.allowLog("no_archive_today");
    archive.fail("no_archive_today");
    client.frames(3);
    EXPECT_TRUE(box("inbox").getThreadById(901));
    EXPECT_EQ(text("delete_count"), "(5)") << "a failure changes nothing";

    view().deleteCheckedMessages();
    client.server().next("email/archive_messages").answer();
    client.frames(3);
    EXPECT_FALSE(box("inbox").getThreadById(901));
    EXPECT_FALSE(box("inbox").getThreadById(801));
    EXPECT_TRUE(box("inbox").getThreadById(950));
    // With its threads gone the selection is empty, and the footer with the bulk actions closes.
    EXPECT_FALSE(view().isFooterActive());
}

TEST_F(MailViewTest, CheckAllCountsTheServersTotalAndArchivesTheWholeMailboxOnce) {
    openFull({});
    // The server counts 120 messages while only 20 are held here. Checking all means the whole
    // mailbox, so the label takes the server's number.
    client.server().pushDeltas({{"BadgeCounts", {{"1", {{"email_total_inbox", 120}, {"email_unread_inbox", 3}}}}}});
    client.frame();
    view().checkAll();
    EXPECT_EQ(text("delete_count"), "(120)");
    // With everything checked, one request covers the mailbox, also the messages that were never
    // fetched. Sending ids would reach just the 20 held.
    view().markCheckedMessages();
    client.server().next("email/mark_mailbox_read").answer();
    client.frames(2);
    EXPECT_EQ(client.server().count("email/mark_messages_read"), 0);

    view().checkAll();
    view().deleteCheckedMessages();
    client.server().next("email/archive_all").answer();
    client.frames(3);
    EXPECT_EQ(client.server().count("email/archive_all"), 1);
    EXPECT_EQ(client.server().count("email/archive_messages"), 0);
    // The answer to the archive empties the local mailbox too, and the notice for an empty list
    // appears without another fetch.
    EXPECT_EQ(box("inbox").threadCount(), 0);
    EXPECT_TRUE(screen.isVisible("no_messages"));
}

TEST_F(MailViewTest, AFailedDeleteOfTheOpenMessageLeavesThePageOnTheRowItShows) {
    // These three are rows 1, 2 and 3. Deleting 700 shows 600 at once, with index 1, before the
    // server has answered.
    openFull({letter(700), letter(600), letter(500)});
    view().readMessage(1);
    client.frames(2);
    view().deleteCurrentMessage();
    client.frames(2);
    ASSERT_TRUE(view().reader().message);
    EXPECT_EQ(view().reader().message->msg.message_id, 600);
    EXPECT_EQ(view().reader().message->idx, 1) << "the next message moves up into the place of the deleted one";
    client.allowLog("no_delete_today");
    // The failure brings 700 back to row 1, so 600 is row 2 again. The reader's index has to
    // follow, or the next step up or down would start from the wrong row.
    client.server().next("email/archive_message").fail("no_delete_today");
    client.frames(2);
    EXPECT_EQ(view().reader().message->idx, 2) << "the deleted one stays, so the page is one row down";
    EXPECT_TRUE(box("inbox").getMessageById(700));
    EXPECT_EQ(view().getMessageByIndex(view().reader().message->idx)->message_id, 600);
}

TEST_F(MailViewTest, ASearchMatchesSendersByPlainTextAndLeavingItFetchesTheMailboxAgain) {
    openFull({letter(40, 0, 0, "Abbot"), letter(30, 0, 0, "Crab"), letter(20, 0, 0, "A.b"), letter(10, 0, 0, "a%b")});
    // The text is trimmed and found anywhere in a name in any case, so Abbot and Crab match. A.b
    // and a%b do not, because their middle characters are no wildcards.
    EXPECT_TRUE(view().search("  ab "));
    std::vector<std::string> found;
    for (int number = 1; number <= view().getMessageCount(); ++number)
        found.push_back(view().getMessageByIndex(number)->from);
    std::ranges::sort(found);
    EXPECT_EQ(found, (std::vector<std::string>{"Abbot", "Crab"}));
    // Only Abbot has two b in a row, and it is looked for among the two results.
    EXPECT_TRUE(view().search("bb")) << "a search while results show searches those";
    EXPECT_EQ(view().getMessageCount(), 1);
    view().revertSearch();
    client.frames(2);
    EXPECT_EQ(client.server().count("email/get_message_set"), 2) << "the searched mailbox is fetched again";
    client.server().next("email/get_message_set").answer(page({}));
    client.frames(3);
    // A percent sign that acted as a wildcard would match every row. As plain text it finds the
    // single name that contains it.
    EXPECT_TRUE(view().search("%"));
    ASSERT_EQ(view().getMessageCount(), 1);
    EXPECT_EQ(view().getMessageByIndex(1)->from, "a%b");
}

TEST_F(MailViewTest, AThreadsStarSavesAllOfItsMessagesAtOnce) {
    openFull({letter(902, 901, 0), letter(901, 0, 0)});
    // Row 1 is the whole thread 901, so its star copies both messages in one request and not just
    // the one displayed.
    view().toggleSavedByIndex(1);
    const ScriptedRequest& copy = client.server().last("email/copy_messages");
    EXPECT_EQ(idsOf(copy), (std::vector<std::int64_t>{901, 902}));
    EXPECT_EQ(copy.params["addl_mailbox_id"_k].integer(), 3);
    // The copies are there although the request is still unanswered: the saved mailbox is filled
    // straight away. Both were unread in the inbox and are stored as read.
    EXPECT_EQ(box("saved").messageCount(), 2);
    EXPECT_EQ(box("saved").getMessageById(902)->is_read, 1);
    EXPECT_EQ(row(1)->GetElementById("saved")->GetAttribute("src"), "email_saveds_icon.png");
    // The second tap takes both copies out again and puts the icon back.
    view().toggleSavedByIndex(1);
    EXPECT_EQ(box("saved").messageCount(), 0);
    EXPECT_EQ(row(1)->GetElementById("saved")->GetAttribute("src"), "email_saved_disabled_icon.png");
}

class MailComposeTest : public MailViewTest {
protected:
    MailCompose& compose() { return MailCompose::GetInstance(); }

    // Fills the page in the order a player would. The 0.3 seconds let the page open before its
    // fields are set, and since SetValue alone starts no check of the name, the validation is
    // triggered by hand.
    void write(const std::string& to, const std::string& subject) {
        compose().openMessage();
        client.advance(0.3);
        screen.find("to_field")->SetValue(to);
        compose().triggerValidation();
        screen.find("subject_field")->SetValue(subject);
        screen.find("body_field")->SetValue("Hello there");
    }

    // Counts the channels that are playing right now, so it has to be read soon after the sending.
    std::size_t sends() { return AudioEngine::GetInstance().getActiveSoundChannels(Sounds::mailSendMail).size(); }
};

TEST_F(MailComposeTest, ANameIsCheckedOnceAndTheLetterGoesOnceWithItsSoundAndToast) {
    openFull({});
    write("Yo", "Hi");
    EXPECT_EQ(client.server().count("search/validate_username"), 0) << "two bytes ask nothing";
    screen.find("to_field")->SetValue("Ysolde");
    // Asking twice for the same name while the first check is still open sends one request.
    compose().triggerValidation();
    compose().triggerValidation();
    ASSERT_EQ(client.server().count("search/validate_username"), 1);
    // An answer of 1 means that the name exists. The block check is asked only then, so the two
    // answers have to be given in this order.
    client.server().next("search/validate_username").answer(1);
    client.frame();
    client.server().next("block/is_blocked").answer({{"blocked", false}, {"is_blocking", false}});
    client.frame();
    // The second call stands for a double tap, and the letter must still go once.
    compose().requestSendAudioWrap();
    compose().requestSendAudioWrap();
    client.frame();
    ASSERT_EQ(client.server().count("email/send_message"), 1);
    const Value sent = client.server().last("email/send_message").json("json_message"_k);
    EXPECT_EQ(sent["to"_k].at(0), "Ysolde");
    EXPECT_EQ(sent["subject"_k], "Hi");
    // The page closes and the sound plays as soon as the letter is sent. The toast and the new
    // contact wait for the server's answer. Contacts are kept under the name in small letters.
    EXPECT_FALSE(screen.isOpen("mail_compose.rml"));
    EXPECT_GE(sends(), 1u);
    client.server().next("email/send_message").answer();
    client.frames(2);
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "toasts_email_sent_title");
    EXPECT_TRUE(QELMail::mail()->getContacts().contains("ysolde"));
}

TEST_F(MailComposeTest, AReplyAnswersTheSenderWithoutTheKingdomsNumberAndTellsTheOpenersRecordSo) {
    openFull({});
    // A letter from another kingdom names its sender after that kingdom's number.
    const Value received = letter(40, 0, 1, "  #12  Ysolde ");
    compose().openMessage({{"message", received}});
    client.advance(0.3);
    EXPECT_EQ(screen.find("to_field")->GetValue(), "Ysolde");
    // The record is const here, yet its contents are shared with the page, and so the change made
    // there shows through.
    EXPECT_EQ(received["from"_k], "Ysolde") << "the trimmed name is written back into the record";
    EXPECT_EQ(screen.find("subject_field")->GetValue(), "Re: Subject 40");
    // The subject of a reply is derived from the letter answered and cannot be edited.
    EXPECT_TRUE(screen.find("subject_field")->HasAttribute("disabled"));
    EXPECT_NE(screen.text("reply_preamble").find("Ysolde"), std::string::npos);
    EXPECT_EQ(screen.text("reply_preamble").find("#12"), std::string::npos);
    // A name that only begins with a number sign and digits keeps them: no blank parts them from the rest.
    compose().closeMessage(true);
    // A closed compose page does not open again at once, so the clock has to move before the
    // second reply.
    client.advance(2.1);
    const Value plain = letter(41, 0, 1, "#7Raven");
    compose().openMessage({{"message", plain}});
    client.advance(0.3);
    EXPECT_EQ(plain["from"_k], "#7Raven");
    EXPECT_EQ(screen.find("to_field")->GetValue(), "#7Raven");
}

TEST_F(MailComposeTest, AnUnknownOrBlockedRecipientKeepsTheLetterAndAMissingOneLeavesTheContacts) {
    openFull({letter(10, 0, 0, "Ghost")});
    // The sender of a received letter becomes a contact, which gives this test the contact that it
    // later expects to lose.
    ASSERT_TRUE(QELMail::mail()->getContacts().contains("ghost"));
    write("Nobody", "Hi");
    // An answer of 0 means that no such player exists. The send is refused with a popup and the
    // page stays open with its text.
    client.server().next("search/validate_username").answer(0);
    client.frame();
    EXPECT_FALSE(compose().requestSend());
    EXPECT_TRUE(screen.isOpen("mail_compose.rml"));
    EXPECT_TRUE(Popup::GetPopup("error_popup.rml"));
    Popup::CloseAll();

    screen.find("to_field")->SetValue("Ysolde");
    compose().triggerValidation();
    client.server().next("search/validate_username").answer(1);
    client.frame();
    // The name exists, but a block in either direction is asked about next. This one refuses the
    // send before any request for it goes out.
    client.server().next("block/is_blocked").answer({{"blocked", true}, {"is_blocking", false}});
    client.frame();
    EXPECT_FALSE(compose().requestSend());
    EXPECT_EQ(client.server().count("email/send_message"), 0);
    EXPECT_TRUE(screen.isOpen("mail_compose.rml"));
    Popup::CloseAll();
    compose().closeMessage(true);
    client.advance(2.1);

    // The server no longer knows the name: it leaves the suggestions.
    compose().openMessage({{"recipient", "Ghost"}});
    client.advance(0.3);
    // A page opened with its recipient given goes on to the block check, without an answer about
    // the name being needed.
    client.server().next("block/is_blocked").answer({{"blocked", false}, {"is_blocking", false}});
    client.frame();
    screen.find("subject_field")->SetValue("Boo");
    // True says only that the letter was sent off. The server's refusal comes inside an ordinary
    // answer with a failure field, and its message is what takes Ghost out of the contacts.
    EXPECT_TRUE(compose().requestSend());
    client.server()
        .next("email/send_message")
        .answer({{"failure", true}, {"message", "failed to find recipient empire "}});
    client.frames(2);
    EXPECT_FALSE(QELMail::mail()->getContacts().contains("ghost"));
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "toasts_email_failed_title");
}

TEST_F(MailComposeTest, AnEmptySubjectWaitsForTheBlockAnswerEvenAfterThePageClosedAndAnotherOpened) {
    openFull({});
    // The name is not checked here, and the block request is left open on purpose until the end of
    // the test.
    compose().openMessage({{"recipient", "Ysolde"}, {"validate", false}});
    client.advance(0.3);
    screen.find("body_field")->SetValue("No subject here");
    // False, because the empty subject has to be confirmed first. Confirming does not send either:
    // the letter then waits for the block answer.
    EXPECT_FALSE(compose().requestSend());
    ASSERT_TRUE(Popup::GetPopup("confirm_popup.rml"));
    screen.tap("ok");
    client.frame();
    EXPECT_EQ(client.server().count("email/send_message"), 0) << "nothing goes before the block answer";
    // Closing the page must not drop the waiting letter, and opening another must not replace its
    // text. The letter therefore needs its own copy of the fields.
    compose().closeMessage(true);
    client.advance(2.1);
    compose().openMessage();
    client.advance(0.3);
    ASSERT_TRUE(screen.isOpen("mail_compose.rml")) << "the next letter is begun before the answer comes";
    // This answer releases the first letter, while the page now open is still empty.
    client.server().next("block/is_blocked").answer({{"blocked", false}, {"is_blocking", false}});
    client.frames(2);
    ASSERT_EQ(client.server().count("email/send_message"), 1);
    const Value sent = client.server().last("email/send_message").json("json_message"_k);
    EXPECT_EQ(sent["to"_k].at(0), "Ysolde");
    EXPECT_EQ(sent["body"_k], "No subject here") << "the letter as it was written, not the page open now";
}

TEST_F(MailComposeTest, TheFieldsBarStandsOverTheKeyboardAndWithoutOneOverTheBottomBar) {
    g_appDelegate();
    UIBottomBar::GetInstance().setDisplayModeShow();
    openFull({});
    write("Ysolde", "Hi");
    input::SoftKeyboard& keyboard = input::SoftKeyboard::GetInstance();
    // Runs two frames before measuring, because the bar takes its new place only after the
    // keyboard's change has been laid out.
    const auto barBottom = [&] {
        client.frames(2);
        EXPECT_TRUE(screen.isVisible("mail_toolbar"));
        return screen.find("mail_toolbar")->GetRenderedBounds().bottom();
    };
    // Measured before a keyboard is shown, as the line that the bar must stay above when the
    // keyboard has no height.
    const double bottomBarTop = screen.find("nav_menu")->GetRenderedBounds().top();

    keyboard.show("body_field");
    // Half a unit is left for rounding.
    EXPECT_LE(barBottom(), bottomBarTop + 0.5) << "a desktop's keyboard has no height: the bar hid the bottom bar";
    keyboard.hide();
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("mail_toolbar"));

    // A keyboard taller than the bottom bar covers it, and the bar stands on the keyboard.
    const double screenHeight = SceneManager::GetInstance().getUIContext()->GetDimensions().h;
    // Half the screen is far more than the bottom bar takes up. The keyboard's top then lies at
    // the other half, measured from above, and the bar's bottom has to meet it.
    keyboard.setHeight(screenHeight / 2);
    keyboard.show("body_field");
    EXPECT_NEAR(barBottom(), screenHeight / 2, 1);
    keyboard.hide();
}

TEST_F(MailViewTest, ABookmarkClaimIsOneAtATimePerLetterAndAFailedOneCanBeTriedAgain) {
    Value withPlace = letter(300);
    // The place in the text becomes a bookmark offer, and its button carries the index 0 used by
    // the calls below.
    withPlace.set("body"_k, "Meet at K:1 X:12 Y:34");
    openFull({withPlace, letter(200)});
    // A limit of 0 leaves no slot. The claim is refused before any request goes out, and its entry
    // must leave claimingBookmarkSet, or the later try would be taken for one under way.
    client.server().pushDeltas({{"empire", {{"1", {{"bookmark_limit", 0}}}}}});
    client.frame();
    view().readMessage(1);
    client.frames(3);
    ASSERT_TRUE(screen.find("collect_button_0"));
    client.allowLog("bookmark");
    view().saveBookmark(0);
    EXPECT_EQ(client.server().count("bookmark/create_bookmark"), 0) << "no free slot";
    EXPECT_TRUE(view().claimingBookmarkSet.empty()) << "a refused claim frees its place";
    Popup::CloseAll();

    client.server().pushDeltas({{"empire", {{"1", {{"bookmark_limit", 10}}}}}});
    client.frame();
    // The first call puts the claim into the set, and the second finds it there and sends nothing.
    // The answer takes it out and marks the button as claimed.
    view().saveBookmark(0);
    view().saveBookmark(0);
    EXPECT_EQ(client.server().count("bookmark/create_bookmark"), 1) << "one request for two taps";
    client.server().next("bookmark/create_bookmark").answer();
    client.frames(2);
    EXPECT_TRUE(view().claimingBookmarkSet.empty());
    EXPECT_TRUE(screen.find("collect_button_0")->IsClassSet("navigation_claimed"));
}

TEST_F(MailViewTest, MailThatCameWhileTheScreenWasClosedIsFetchedAgainOnTheNextVisit) {
    openFull({letter(100)});
    closeNavStack();
    client.frames(3);
    EXPECT_FALSE(view().isViewOpen());
    // The inbox is loaded but its screen is closed. The mailbox is still fetched in the
    // background, and that fetch is answered with the new letter.
    client.server().pushEvent("EVENT_EMAIL", {{"mailbox_id", 1}});
    client.frame();
    client.server().next("email/get_message_set").answer(page({letter(150)}));
    client.frames(2);
    UINavMenu::GetInstance().loadMail();
    client.frames(2);
    // The background fetch does not replace the screen's own first page, so the visit asks again
    // from the top instead of showing the list kept from before.
    ScriptedRequest& again = client.server().next("email/get_message_set");
    EXPECT_EQ(again.params["limit"_k].integer(), 20) << "the first page, from the top";
    again.answer(page({letter(150)}));
    client.frames(3);
    EXPECT_EQ(view().getMessageByIndex(1)->message_id, 150);
}

TEST_F(MailViewTest, SharingAReportIsRefusedWithAReasonAndWithoutAChatSaysWhyNothingWasPosted) {
    openFull({battle(400, "battlereport_victory")});
    view().readMessage(1);
    client.frames(3);
    const Ref<rml::Document> page = screen.document("battle_report.rml");
    ASSERT_TRUE(page);
    // An id given as text is refused without a request, and the share button is hidden as well.
    ShareMailUtils::ShareReportNetRequest(page, "400", true, {});
    EXPECT_TRUE(Popup::GetPopup("error_popup.rml"));
    EXPECT_TRUE(screen.find("share_button")->IsClassSet("hide"));
    Popup::CloseAll();
    ShareMailUtils::ShareReportNetRequest(page, 400, false, {});
    EXPECT_TRUE(Popup::GetPopup("error_popup.rml"));
    Popup::CloseAll();
    // Base.1 counts as the default name of this player and Base.12 does not, so the whole name is
    // compared and not just its beginning.
    client.server().pushDeltas({{"empire", {{"1", {{"name", "Base.1"}}}}}});
    client.frame();
    ShareMailUtils::ShareReportNetRequest(page, 400, true, {});
    EXPECT_TRUE(Popup::GetPopup("msg_popup.rml")) << "a player with the default name names itself first";
    Popup::CloseAll();
    client.server().pushDeltas({{"empire", {{"1", {{"name", "Base.12"}}}}}});
    client.frame();
    // None of the refusals above may have reached the server.
    EXPECT_EQ(client.server().count("email/generate_shared_report"), 0);

    Value answer;
    // The server's answer is handed to this callback, and the text for the chat is built from it.
    ShareMailUtils::ShareReportNetRequest(page, 400, true, [&](const Value& data) { answer = data; });
    ScriptedRequest& share = client.server().next("email/generate_shared_report");
    EXPECT_EQ(share.params["message_idx"_k].integer(), 400);
    share.answer({{"report_id", 9}, {"report_type", 38}});
    client.frame();
    EXPECT_EQ(answer["report_id"_k], 9);

    client.allowLog("not built");
    // The line begins with a tag that holds the report's id, followed by the title as given.
    EXPECT_EQ(ShareMailUtils::sharedReportText(answer, "Battle report: Victory"), "#report:9 Battle report: Victory");
    ShareMailUtils::ReturnAndPostToChat(ShareMailUtils::sharedReportText(answer, "Battle report: Victory"));
    EXPECT_TRUE(Popup::GetPopup("error_popup.rml")) << "without a chat the player hears why nothing was posted";
}

TEST_F(MailViewTest, ASharedReportShowsTheDataItCameWithAndNothingOfTheOpenMail) {
    openFull({letter(300)});
    // A letter is left open underneath, so anything that a shared report took from the open mail
    // would show up in the checks.
    view().readMessage(1);
    client.frames(3);
    ASSERT_TRUE(screen.isOpen("mail_view.rml"));
    struct Case {
        const char* document;
        Value data;
        const char* field;
        const char* shown;
    };
    // The health shown is rounded, and the damage is the earlier health less that shown number:
    // 848.5 shows as 849, and 1,000 - 849 gives 151, where rounding 151.5 by itself could give
    // 152. In the same way 19,759.6 shows as 19,760, which leaves 240.
    const Case cases[] = {
        // The attacker's troops were sent; the defender's stood their ground.
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_victory"}}},
          {"defender", {{"troops", {{"1", {{"sent", 80}, {"lost", 8}}}}}}}},
         "defender_troops",
         "Swordsman: 80 defending, 8 lost"},
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_victory"}}},
          {"attacker", {{"troops", {{"1", {{"sent", 80}, {"lost", 8}}}}}}}},
         "attacker_troops",
         "Swordsman: 80 sent, 8 lost"},
        // A hero of its kind's own name is named in the player's language; a renamed one by its owner's text.
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_victory"}}},
          {"attacker", {{"hero", {{"name", "hero_arin_name"}, {"level", 5}}}}}},
         "attacker_hero",
         "Led by Arin, level 5"},
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_defeat"}}},
          {"defender", {{"hero", {{"name", "mail_delete"}, {"level", 2}}}}}},
         "defender_hero",
         "Led by mail_delete, level 2"},
        // The hero's own hunt names the hero as a battle does.
        {"hero_pve_report.rml", {{"hero", {{"name", "hero_arin_name"}, {"level", 3}}}}, "hero_name", "Your hero Arin"},
        {"hero_pve_report.rml",
         {{"hero", {{"name", "mail_delete"}, {"level", 3}}}},
         "hero_name",
         "Your hero mail_delete"},
        // A blow of a fraction of a point: the health shown and the damage shown still add up to what it had.
        {"hero_pve_report.rml",
         {{"foe", {{"health_before", 1000}, {"health", 848.5}, {"max_health", 1000}}}},
         "foe_health",
         "Health 849 of 1,000"},
        {"hero_pve_report.rml",
         {{"attacks", 1}, {"foe", {{"health_before", 1000}, {"health", 848.5}, {"max_health", 1000}}}},
         "damage",
         "Attacks: 1, damage dealt: 151"},
        // An army's blow on a beast or camp tells what it took of the foe's health, where the foe has no troops.
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_beast_struck"}}},
          {"foe", {{"health_before", 20000}, {"health", 19759.6}, {"max_health", 20000}}}},
         "defender_troops",
         "Health 19,760 of 20,000 Damage dealt: 240"},
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_beast_struck"}}}},
         "report_status",
         "Beast struck"},
        // The hero who led the army tells of its experience, as on its own hunt.
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_victory"}}},
          {"hero", {{"name", "hero_arin_name"}, {"experience", 150}, {"level_before", 2}, {"level", 3}}}},
         "hero_experience",
         "+150 experience"},
        {"battle_report.rml",
         {{"combat_info", {{"status", "battlereport_victory"}}},
          {"hero", {{"name", "hero_arin_name"}, {"experience", 150}, {"level_before", 2}, {"level", 3}}}},
         "hero_level_up",
         "Reached level 3"},
        {"release_hero_report.rml", {{"hero_name", "hero_arin_name"}}, "hero_name", "Arin"},
        {"release_hero_report.rml", {{"hero_name", "mail_delete"}}, "hero_name", "mail_delete"},
        {"scout_report.rml", {{"troops", {{"1", 1200}}}}, "scout_troops", "Swordsman: 1,200"},
        {"rewards_report.rml", {{"rewards", {{"cur_food", 1500}}}}, "rewards", "1,500 Food"},
        // An item reward is named by its title, with its count only past one.
        {"rewards_report.rml", {{"rewards", {{"pi_food_1k", 1}}}}, "rewards", "1,000 Food"},
        {"rewards_report.rml", {{"rewards", {{"pi_food_1k", 3}}}}, "rewards", "1,000 Food × 3"},
    };
    for (const Case& shared : cases) {
        SCOPED_TRACE(shared.document);
        pushDocument(shared.document, {{"from_shared_report", true}, {"data", shared.data}, {"report_type", 38}});
        client.frames(3);
        ASSERT_TRUE(screen.isOpen(shared.document));
        // Only the beginning is compared, since a field may go on after the part that the case is
        // about.
        EXPECT_TRUE(screen.text(shared.field).starts_with(shared.shown)) << screen.text(shared.field);
        // The names are C strings, so one side is made a string_view. Otherwise the pointers would
        // be compared and not the text.
        if (shared.document == std::string_view("battle_report.rml")) {
            // The hero lines of both sides follow the data: a side without a hero must have its
            // line hidden and not left with an older text.
            for (const char* side : {"attacker", "defender"})
                EXPECT_EQ(screen.isVisible(std::string(side) + "_hero"), shared.data[Key(side)]["hero"].isPresent())
                    << side << " led by no hero";
            EXPECT_EQ(screen.isVisible("hero_block"), shared.data["hero"].isPresent())
                << "a hero's card only if it learnt";
        }
        EXPECT_FALSE(screen.isVisible("delete_button")) << "the open letter is not this page's to delete";
        EXPECT_FALSE(screen.isVisible("saved_frame"));
        EXPECT_FALSE(screen.isVisible("share_button"));
        EXPECT_EQ(screen.text("timestamp"), "") << "the open letter's time is not the report's";
        // The report is taken off again, so the next case opens over the letter and not over the
        // report before it.
        popDocument();
        client.frames(3);
    }
    EXPECT_EQ(view().getMessageData()->message_id, 300) << "the letter stays open below";
}

TEST_F(MailViewTest, TheScreenOpenedForOneReportShowsItOnceItsMailboxHasCome) {
    // The screen is opened with the message already named. Mailbox 2 holds the reports, and
    // nothing can be shown before its first page has come.
    pushRootDocument("mail_home.rml", {{"mailbox_id", 2}, {"message_id", kLargeId}});
    client.frames(2);
    ScriptedRequest& first = client.server().next("email/get_message_set");
    EXPECT_EQ(first.params["mailbox_id"_k].integer(), 2);
    Value list = Value::list({battle(kLargeId, "battlereport_defeat")});
    // The page is filled to 20, so the list is complete with one answer and no second request
    // follows.
    for (std::int64_t filler = 1; list.size() < 20; ++filler)
        list.push(letter(filler, 0, 1, "Scribe"));
    first.answer({{"message_list", list}});
    client.frames(3);
    ASSERT_TRUE(screen.isOpen("battle_report.rml"));
    EXPECT_EQ(view().getMessageData()->message_id, kLargeId);
    EXPECT_TRUE(screen.hasClass("report_header_color", "defeat"));
}

TEST_F(MailViewTest, AFullFirstPageOffersOlderMailAgainAfterAShortOneEndedIt) {
    // Starts from the state that an earlier short page leaves behind, in which the mailbox claims
    // to have nothing older.
    box("inbox").markMailboxAsMore(false);
    openFull({letter(500)});
    EXPECT_TRUE(box("inbox").hasMore());
    EXPECT_TRUE(view().getCurrentHasMore());
    view().getMore();
    client.frame();
    // The next page is asked below the oldest message held, the filler with id 1.
    EXPECT_EQ(client.server().next("email/get_message_set").params["last_message_id"_k].integer64(), 1);
}

TEST_F(MailComposeTest, ANameTakesPlainLettersOnlyAndAClosedPageCannotReopenAtOnce) {
    openFull({});
    compose().openMessage();
    client.advance(0.3);
    screen.type("to_field", "Zo");
    screen.type("to_field", "ë");
    // The letter outside the plain alphabet is dropped and what was typed before it stays.
    EXPECT_EQ(screen.find("to_field")->GetValue(), "Zo");
    EXPECT_TRUE(Popup::GetPopup("error_popup.rml"));
    Popup::CloseAll();
    screen.type("to_field", "ë");
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the notice shows only the first time";
    // False keeps the player on the page until the question about the lost text is answered.
    EXPECT_FALSE(compose().onBack());
    EXPECT_TRUE(Popup::GetPopup("confirm_popup.rml")) << "text to lose is asked about";
    Popup::CloseAll();

    compose().closeMessage(true);
    client.frame();
    // One frame after closing is too soon, so this call opens nothing. The same call works once
    // 2.1 seconds have passed.
    compose().openMessage();
    client.frame();
    EXPECT_FALSE(screen.isOpen("mail_compose.rml"));
    client.advance(2.1);
    compose().openMessage();
    client.frame();
    EXPECT_TRUE(screen.isOpen("mail_compose.rml"));
    EXPECT_TRUE(compose().onBack()) << "a new compose starts empty, with nothing to lose";
}

TEST_F(MailViewTest, BackLeavesAnOpenThreadBeforeTheScreen) {
    openFull({letter(902, 901, 0), letter(901, 0, 0)});
    view().followThread(1);
    client.frames(2);
    ASSERT_TRUE(view().hasThread());
    // Inside a thread the tabs are hidden, since they belong to the list of the mailbox.
    EXPECT_TRUE(screen.hasClass("email_tabbar", "hidden"));
    // The same button does two things in turn: the first tap closes the thread and keeps the
    // screen, and the second one leaves the screen.
    screen.tap("nav_back_btn");
    client.frames(2);
    EXPECT_FALSE(view().hasThread());
    EXPECT_TRUE(screen.isOpen("mail_home.rml"));
    EXPECT_FALSE(screen.hasClass("email_tabbar", "hidden"));
    screen.tap("nav_back_btn");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("mail_home.rml"));
}

TEST_F(MailViewTest, TheScreenLeftInsideAThreadComesBackAtTheMailboxList) {
    openFull({letter(902, 901, 0), letter(901, 0, 0)});
    view().followThread(1);
    client.frames(2);
    ASSERT_TRUE(view().hasThread());
    // This closes the whole screen without passing through the back step that would leave the
    // thread first.
    closeNavStack();
    client.frames(3);
    UINavMenu::GetInstance().loadMail();
    client.frames(3);
    EXPECT_FALSE(view().hasThread());
    // Two messages of one thread and 18 fillers make 20 messages in 19 threads. Had the thread
    // stayed open, the count would be 2.
    EXPECT_EQ(view().getMessageCount(), 19) << "the inbox's threads, not the thread's messages";
    EXPECT_FALSE(screen.hasClass("email_tabbar", "hidden"));
    EXPECT_EQ(view().getTopHomeTitle(), "Mail");
}

} // namespace
} // namespace veldrane
