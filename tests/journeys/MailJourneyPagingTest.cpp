#include "support/MailJourney.h"

#include <tuple>

// Mail: an inbox's pages, its capacity, and a thread's older letters.

namespace veldrane {
namespace {

/// An inbox holds more letters than its first page brings: the get-more button below its last row fetches the older
/// ones, and goes once a short page shows that none remain.
TEST(MailJourney, AnInboxOfMoreLettersThanAPageFetchesTheOlderOnesFromItsButton) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();

    // Another player writes more letters than the first page holds beside the welcome.
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    const std::string otherName = Empire::current()->getName();
    constexpr int kLetters = QDMail::getPageSize() + 4;
    int sent = 0;
    for (int letter = 1; letter <= kLetters; ++letter) {
        const Value record{{"to", Value::list({firstName})},
                           {"subject", "Tally " + std::to_string(letter)},
                           {"body", "The granary's count."}};
        NetController::GetInstance().netRequest({.controller = "email",
                                                 .action = "send_message",
                                                 .params = {{"json_message", json::encode(record)}},
                                                 .callback = [&sent](const Value&) { ++sent; }});
    }
    ASSERT_TRUE(other.client.runUntil([&] { return sent == kLetters; }, kPatience));

    first.activate();
    ASSERT_TRUE(openInbox(first));
    ASSERT_EQ(view().getMessageCount(), QDMail::getPageSize()) << "the first page";
    ASSERT_TRUE(view().getMailbox()->hasMore());
    EXPECT_EQ(newestMail()->subject, "Tally " + std::to_string(kLetters));
    const auto scrollToEnd = [&] {
        for (int swipe = 0; swipe < 4; ++swipe) {
            journey.screen.drag("mail_list", {0, -1500});
            first.advance(0.5);
        }
    };
    scrollToEnd();
    ASSERT_TRUE(showsSoon(first, journey.screen, "more_button_text_wrap"));
    EXPECT_EQ(journey.screen.text("more_button_text"), localize("email_getmore"));
    first.frames(3);
    journey.screen.shoot("mail_get_more");
    const auto pagesAsked = [&] { return std::ranges::count(journey.sandbox.requests(), "email/get_message_set"); };
    // A page that the server fails to bring leaves the list as it was and the button ready for another try.
    journey.sandbox.fail({.match = "email/get_message_set", .count = 1});
    const auto failedBefore = pagesAsked();
    journey.screen.tap("more_button_text_wrap");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(pagesAsked(), failedBefore + 1);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml") && !view().isMailboxWorking(); },
                               kPatience));
    EXPECT_EQ(view().getMessageCount(), kLetters + 1 - 5);
    EXPECT_TRUE(view().getMailbox()->hasMore());
    ASSERT_TRUE(showsSoon(first, journey.screen, "more_button_text_wrap"));
    EXPECT_EQ(journey.screen.text("more_button_text"), localize("email_getmore"));
    const auto pagesBefore = pagesAsked();
    journey.screen.tap("more_button_text_wrap");
    // The five oldest letters come as a page shorter than ten: nothing older remains.
    ASSERT_TRUE(first.runUntil([] { return view().getMessageCount() == kLetters + 1; }, kPatience))
        << view().getMessageCount();
    ASSERT_TRUE(first.runUntil([] { return !view().isMailboxWorking(); }, kPatience));
    EXPECT_FALSE(view().getMailbox()->hasMore());
    EXPECT_EQ(pagesAsked(), pagesBefore + 1);
    scrollToEnd();
    EXPECT_FALSE(journey.screen.isVisible("more_button_text_wrap")) << "no button once none remain";

    // Every row checked and then the newest one let go: the delete takes all the others and keeps that one.
    for (int swipe = 0; swipe < 4; ++swipe) {
        journey.screen.drag("mail_list", {0, 1500});
        first.advance(0.5);
    }
    ASSERT_TRUE(first.settle());
    journey.screen.tap("check_all");
    ASSERT_TRUE(showsSoon(first, journey.screen, "delete_checked"));
    // Clear lets every check go, and the footer with them; the player checks them all again.
    journey.screen.tap("clear_checks");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isVisible("delete_checked"); }, kPatience));
    EXPECT_FALSE(view().isChecked(1));
    journey.screen.tap("check_all");
    ASSERT_TRUE(showsSoon(first, journey.screen, "delete_checked"));
    journey.screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(first.runUntil(
        [&] { return journey.screen.text("delete_count") == "(" + std::to_string(kLetters) + ")"; }, kPatience))
        << journey.screen.text("delete_count");
    journey.screen.tap("delete_checked");
    ASSERT_TRUE(first.runUntil([] { return view().getMessageCount() == 1 && !view().isMailboxWorking(); }, kPatience))
        << view().getMessageCount() << " rows left";
    EXPECT_EQ(view().getMessageByIndex(1)->subject, "Tally " + std::to_string(kLetters));
    ASSERT_TRUE(first.settle());
    journey.screen.shoot("mail_all_but_one_deleted");

    // The first answers in a letter without a subject, which goes once the writer has said that it may.
    journey.screen.tap("compose_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    first.advance(0.3);
    journey.screen.type("to_field", otherName);
    journey.screen.type("body_field", "Counted twice.");
    ASSERT_TRUE(first.runUntil(
        [] { return MailCompose::GetInstance().valid && MailCompose::GetInstance().block_checked(); }, kPatience));
    journey.screen.tap("send_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), localize("email_empty_message_title"));
    EXPECT_TRUE(journey.screen.isOpen("mail_compose.rml")) << "nothing is sent before the answer";
    journey.screen.shoot("mail_no_subject");
    journey.screen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    other.client.activate();
    ASSERT_TRUE(openInbox(other.client));
    EXPECT_TRUE(other.client.runUntil(
        [&] {
            const std::optional<MailMessage> letter = newestMail();
            return letter && letter->from == firstName && letter->subject.empty();
        },
        kPatience));

    // The other takes a new name with the scribe's quill. A letter to the name that the first holds among its
    // contacts finds no one: it is told that the letter was not delivered, and the old name leaves its contacts.
    journey.sandbox.setRecords(NetSession::GetCurrent().getUserId(),
                               {{"EmpireInventory", {{"4150", {{"item_id", 4150}, {"item_count", 1}}}}}});
    bool renamed = false;
    NetController::GetInstance().netRequest({.controller = "inventory",
                                             .action = "use_rename_item",
                                             .params = {{"item_id", 4150}, {"name", "Lonely Heron"}},
                                             .callback = [&renamed](const Value&) { renamed = true; }});
    ASSERT_TRUE(other.client.runUntil([&] { return renamed; }, kPatience));
    first.activate();
    ASSERT_TRUE(openInbox(first));
    ASSERT_TRUE(showsSoon(first, journey.screen, "compose_button"));
    journey.screen.tap("compose_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    first.advance(0.3);
    journey.screen.type("to_field", otherName.substr(0, 3));
    ASSERT_TRUE(showsSoon(first, journey.screen, "contact_list/name"));
    ASSERT_EQ(journey.screen.text("contact_list/name"), otherName);
    journey.screen.tap("contact_list/name");
    journey.screen.type("subject_field", "Lost road");
    journey.screen.type("body_field", "Is anyone there?");
    // A contact needs no check of its name; the send asks whether either side blocks the other.
    ASSERT_TRUE(first.runUntil([] { return MailCompose::GetInstance().valid; }, kPatience));
    journey.screen.tap("send_button");
    const auto undelivered = [] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "toasts_email_failed_title";
        });
    };
    ASSERT_TRUE(first.runUntil(undelivered, kPatience)) << "the letter's failure is told";
    EXPECT_FALSE(journey.screen.isOpen("mail_compose.rml"));
    EXPECT_FALSE(QELMail::mail()->getContacts().contains(strings::lower(otherName)))
        << "the name that found no one is no contact any more";
}

/// An inbox that the kingdom has filled past what the mail keeps: the pages stop at the capacity, the next letter
/// pushes the oldest thread out, and the player is warned once that the inbox grows full.
TEST(MailJourney, AnInboxPastItsCapacityStopsPagingLetsItsOldestThreadGoAndWarnsOnce) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t me = NetSession::GetCurrent().getUserId();

    // A neighbour has written more letters, each its own thread, than the mail keeps beside the welcome.
    constexpr std::int64_t kWriter = sandbox::GameServer::kFirstBotId;
    constexpr int kCapacity = 500;
    constexpr int kLetters = kCapacity + 15;
    journey.sandbox.sendLetters(kWriter, me, kLetters, "Pile", "One more for the pile.");

    ASSERT_TRUE(openInbox(first));
    ASSERT_GE(view().getMailbox()->threadCount(), QDMail::getPageSize());
    // Page after page comes from the Get more button at the list's end, until the mailbox holds more threads than
    // its capacity: then the button goes, though the server holds older letters still.
    const auto fetchOlder = [&] {
        for (int swipe = 0; swipe < 40 && !screen.isVisible("more_button_text_wrap"); ++swipe) {
            screen.drag("mail_list", {0, -3000});
            first.advance(0.3);
        }
        if (!screen.isVisible("more_button_text_wrap"))
            return false;
        screen.tap("more_button_text_wrap");
        return first.runUntil([] { return !view().isMailboxWorking(); }, kPatience);
    };
    int pages = 0;
    while (view().getCurrentHasMore() && pages < 60) {
        const int before = view().getMailbox()->threadCount();
        ASSERT_TRUE(fetchOlder()) << "page " << pages << " at " << before << " threads";
        ASSERT_GT(view().getMailbox()->threadCount(), before);
        ++pages;
    }
    // The count that the store checks is the one of its last look at its threads, so the last page that it took
    // whole may pass the capacity by less than a page.
    constexpr int kPage = 10;
    const int full = view().getMailbox()->threadCount();
    EXPECT_GT(full, kCapacity);
    EXPECT_LE(full, kCapacity + kPage);
    EXPECT_TRUE(view().getMailbox()->exceedsCapacity());
    EXPECT_FALSE(view().getCurrentHasMore());
    EXPECT_LT(full, kLetters) << "older letters stay on the server";
    for (int swipe = 0; swipe < 4; ++swipe) {
        screen.drag("mail_list", {0, -3000});
        first.advance(0.3);
    }
    EXPECT_FALSE(screen.isVisible("more_button_text_wrap")) << "no button past the capacity";
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "paging warns of nothing";
    first.frames(3);
    screen.shoot("mail_inbox_full");
    // The threads that the list shows, by the id of the letter that each holds, with its time.
    const auto shown = [] {
        std::map<std::int64_t, std::int64_t> threads;
        for (int row = 1; row <= view().getMessageCount(); ++row)
            if (const std::optional<MailMessage> message = view().getMessageByIndex(row))
                threads[message->message_id] = message->timestamp.value_or(0);
        return threads;
    };
    const std::map<std::int64_t, std::int64_t> kept = shown();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(full));

    // The player leaves the mail; a new letter comes and pushes the oldest thread that the mail kept out.
    screen.tap("nav_back_btn");
    ASSERT_TRUE(first.runUntil([&] { return !screen.isOpen("mail_home.rml"); }, kPatience));
    const auto inboxDirty = [] {
        const QDMailbox* inbox = QELMail::mail()->getMailbox("inbox");
        const auto& dirty = QELMail::GetInstance().metadata.dirty;
        const auto found = inbox ? dirty.find(inbox->id) : dirty.end();
        return found != dirty.end() && found->second;
    };
    journey.sandbox.sendLetters(kWriter, me, 1, "The last straw");
    // The mail hears of it and stores it while its screen is closed, so the screen fetches the inbox from the top.
    ASSERT_TRUE(first.runUntil(inboxDirty, kPatience));
    // The oldest thread made room for it: the first of those of the earliest second, where a letter to many players,
    // such as the kingdom's welcome, counts as older than the player's own of its second.
    const auto age = [](const auto& thread) {
        return std::tuple(thread.second, thread.first < QDMail::globalMessageIDOffset(), thread.first);
    };
    const auto oldest =
        std::ranges::min_element(kept, [&](const auto& one, const auto& other) { return age(one) < age(other); });
    QDMailbox* inbox = QELMail::mail()->getMailbox("inbox");
    EXPECT_EQ(inbox->threadCount(), full) << "one came, one went";
    EXPECT_FALSE(inbox->getThreadById(oldest->first)) << oldest->first;
    int stayed = 0;
    for (const auto& [id, time] : kept)
        stayed += inbox->getThreadById(id) ? 1 : 0;
    EXPECT_EQ(stayed, full - 1) << "the others stay";
    ASSERT_TRUE(openInbox(first));
    ASSERT_TRUE(first.runUntil([&] { return newestMail() && newestMail()->subject == "The last straw 1"; }, kPatience));
    EXPECT_EQ(view().getMailbox()->threadCount(), full);
    // The inbox opened from the top holds well over the warning's mark: the player is told, this once.
    ASSERT_TRUE(first.runUntil([] { return Popup::GetPopup("error_popup.rml") != nullptr; }, kPatience));
    EXPECT_EQ(screen.text("title"), localize("mail_message_warning"));
    EXPECT_NE(screen.text("description").find(std::to_string(full)), std::string::npos) << screen.text("description");
    first.frames(3);
    screen.shoot("mail_capacity_warning");
    Popup::Close("error_popup.rml");
    screen.tap("nav_back_btn");
    ASSERT_TRUE(first.runUntil([&] { return !screen.isOpen("mail_home.rml"); }, kPatience));
    journey.sandbox.sendLetters(kWriter, me, 1, "And another");
    ASSERT_TRUE(first.runUntil(inboxDirty, kPatience));
    ASSERT_TRUE(openInbox(first));
    ASSERT_TRUE(first.runUntil([&] { return newestMail() && newestMail()->subject == "And another 1"; }, kPatience));
    first.frames(5);
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the warning comes once in a run";
    EXPECT_EQ(view().getMailbox()->threadCount(), full);
}

/// A thread whose first letter is older than the inbox's first page opens with the letters that the page held, and its
/// own button fetches the older ones.
TEST(MailJourney, AThreadOlderThanTheFirstPageFetchesItsOwnOlderLettersFromItsButton) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();

    // Another player opens a thread, writes a page's worth of other letters, and then answers the thread's first three
    // times: the first page holds the answers and not the letter that they answer.
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    int sent = 0;
    const auto send = [&](const std::string& subject, std::int64_t replyTo,
                          const std::string& body = "About the harvest.") {
        Value record{{"to", Value::list({firstName})}, {"subject", subject}, {"body", body}};
        if (replyTo != 0)
            record.set("reply_to_id", replyTo);
        NetController::GetInstance().netRequest({.controller = "email",
                                                 .action = "send_message",
                                                 .params = {{"json_message", json::encode(record)}},
                                                 .callback = [&sent](const Value&) { ++sent; }});
    };
    send("Harvest", 0);
    ASSERT_TRUE(other.client.runUntil([&] { return sent == 1; }, kPatience));
    // The sender's own copy of the letter names it; the welcome letter, of a higher id, comes first.
    std::int64_t opening = 0;
    NetController::GetInstance().netRequest(
        {.controller = "email",
         .action = "get_message_set",
         .params = {{"mailbox_id", 1}, {"last_message_id", 0}, {"limit", 5}, {"bounding_message_id", 0}},
         .callback = [&opening](const Value& data) {
             for (const Value& message : data["message_list"_k].items())
                 if (message["subject"_k] == "Harvest")
                     opening = message["message_id"_k].integer64();
         }});
    ASSERT_TRUE(other.client.runUntil([&] { return opening != 0; }, kPatience));
    constexpr int kOthers = QDMail::getPageSize();
    for (int letter = 1; letter <= kOthers; ++letter)
        send("Tally " + std::to_string(letter), 0);
    constexpr int kAnswers = 3;
    for (int answer = 1; answer <= kAnswers; ++answer)
        send("Re: Harvest", opening);
    ASSERT_TRUE(other.client.runUntil([&] { return sent == 1 + kOthers + kAnswers; }, kPatience));

    first.activate();
    // A first fetch of the inbox that the server fails is told, and the inbox is fetched again once the player comes
    // back to it.
    journey.sandbox.fail({.match = "email/get_message_set", .count = 1});
    UINavMenu::GetInstance().loadMail();
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml") && !view().isMailboxWorking(); },
                               kPatience));
    EXPECT_FALSE(view().isMailboxLoaded());
    journey.screen.tap("saved");
    ASSERT_TRUE(
        first.runUntil([] { return view().getMailboxName() == "saved" && !view().isMailboxWorking(); }, kPatience));
    journey.screen.tap("inbox");
    ASSERT_TRUE(first.runUntil([] { return view().isMailboxLoaded() && !view().isMailboxWorking(); }, kPatience));
    ASSERT_TRUE(openInbox(first));
    const auto threadRowNumber = [&] {
        for (int row = 1; row <= view().getMessageCount(); ++row)
            if (const std::optional<QDThread> shown = view().getThreadByIndex(row); shown && shown->id == opening)
                return row;
        return 0;
    };
    ASSERT_TRUE(first.runUntil([&] { return threadRowNumber() != 0; }, kPatience));
    const std::optional<QDThread> thread = view().getThreadByIndex(threadRowNumber());
    ASSERT_TRUE(thread);
    ASSERT_EQ(thread->count(), static_cast<std::size_t>(kAnswers)) << "the first page holds the answers alone";
    EXPECT_TRUE(thread->hasMore());

    // A tap on the thread's row opens it, and the button below its letters fetches the letter that they answer.
    ASSERT_TRUE(first.settle());
    const auto threadRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : journey.screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find("Re: Harvest") != std::string::npos)
                return cell;
        return nullptr;
    };
    // The list makes cells only for the rows in view, so the player scrolls down to the thread.
    for (int swipe = 0; swipe < 8 && !threadRow(); ++swipe) {
        journey.screen.drag("mail_list", {0, -500});
        first.advance(0.5);
    }
    ASSERT_TRUE(first.runUntil([&] { return threadRow() != nullptr; }, kPatience));
    journey.screen.tap(threadRow());
    ASSERT_TRUE(first.runUntil([] { return view().hasThread(); }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "more_thread_button_text_wrap"));
    EXPECT_EQ(journey.screen.text("more_thread_button_text"), localize("email_getmore"));
    first.frames(3);
    journey.screen.shoot("mail_thread_get_more");
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "email/get_thread_message_set"); };
    // Likewise for the thread's own older letters.
    journey.sandbox.fail({.match = "email/get_thread_message_set", .count = 1});
    const int shownBefore = view().getMessageCount();
    journey.screen.tap("more_thread_button_text_wrap");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml") && !view().isMailboxWorking(); },
                               kPatience));
    EXPECT_EQ(view().getMessageCount(), shownBefore);
    EXPECT_TRUE(view().thread->hasMore());
    ASSERT_TRUE(showsSoon(first, journey.screen, "more_thread_button_text_wrap"));
    EXPECT_EQ(journey.screen.text("more_thread_button_text"), localize("email_getmore"));
    const auto askedBefore = asked();
    journey.screen.tap("more_thread_button_text_wrap");
    ASSERT_TRUE(first.runUntil([] { return view().getMessageCount() == kAnswers + 1; }, kPatience))
        << view().getMessageCount();
    EXPECT_EQ(asked(), askedBefore + 1);
    EXPECT_EQ(view().getMessageByIndex(kAnswers + 1)->subject, "Harvest") << "the oldest letter comes last";
    EXPECT_FALSE(view().thread->hasMore());
    ASSERT_TRUE(first.settle());
    EXPECT_FALSE(journey.screen.isVisible("more_thread_button_text_wrap")) << "nothing older remains";

    // A tap on a letter of the thread opens it; its page closes back to the thread.
    journey.screen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(first.runUntil(
        [&] { return journey.screen.isOpen("mail_view.rml") && journey.screen.text("subject") == "Re: Harvest"; },
        kPatience))
        << journey.screen.text("subject");
    EXPECT_EQ(view().reader().message->idx, 1) << "the newest letter of the thread";
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_view.rml"); }, kPatience));
    EXPECT_TRUE(view().hasThread());
    ASSERT_TRUE(first.settle());

    // The back key leaves the thread for the inbox, and does not leave the mail.
    journey.screen.pressBack();
    ASSERT_TRUE(first.runUntil([] { return !view().hasThread() && !view().isMailboxWorking(); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("mail_home.rml"));
    EXPECT_EQ(journey.screen.text("top_title"), localize("mailhome_top_title"));
    ASSERT_TRUE(first.settle());
    view().followThread(threadRowNumber());
    ASSERT_TRUE(
        first.runUntil([] { return view().hasThread() && view().getMessageCount() == kAnswers + 1; }, kPatience));
    ASSERT_TRUE(first.settle());

    // Inside the thread, one letter checked by its own mark is deleted alone, and the thread stays open.
    journey.screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(showsSoon(first, journey.screen, "delete_checked"));
    EXPECT_EQ(journey.screen.text("delete_count"), "(1)");
    journey.screen.tap("delete_checked");
    ASSERT_TRUE(
        first.runUntil([] { return view().getMessageCount() == kAnswers && !view().isMailboxWorking(); }, kPatience))
        << view().getMessageCount();
    EXPECT_TRUE(view().hasThread());
    ASSERT_TRUE(first.settle());
    EXPECT_EQ(journey.screen.text("top_title"), localize("mail_thread_messages", {{"count", kAnswers}}));

    // One letter checked and then all of them: the delete takes the whole thread, and the inbox shows without it.
    journey.screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(showsSoon(first, journey.screen, "check_all"));
    journey.screen.tap("check_all");
    ASSERT_TRUE(first.runUntil(
        [&] { return journey.screen.text("delete_count") == "(" + std::to_string(kAnswers) + ")"; }, kPatience))
        << journey.screen.text("delete_count");
    journey.screen.tap("delete_checked");
    ASSERT_TRUE(first.runUntil([] { return !view().hasThread() && !view().isMailboxWorking(); }, kPatience));
    ASSERT_TRUE(first.settle());
    EXPECT_EQ(journey.screen.text("top_title"), localize("mailhome_top_title")) << "the bar names the mail again";
    EXPECT_EQ(threadRowNumber(), 0) << "the thread is gone";
    EXPECT_GT(view().getMessageCount(), 0) << "the other letters stay";
    journey.screen.shoot("mail_thread_deleted");

    // A letter that names a place in its text shows the place as a bookmark under it, and a tap on the place's
    // coordinates opens the map there.
    other.client.activate();
    const auto home = City::current()->map();
    const std::string where = WorldUtils::getCoordinateString(home->province_id, home->chunk_id, home->tile_id);
    send("Meet", 0, "Meet me at\n" + where + "\nbefore dusk.");
    ASSERT_TRUE(other.client.runUntil([&] { return sent == 2 + kOthers + kAnswers; }, kPatience));
    first.activate();
    journey.screen.tap("saved");
    ASSERT_TRUE(
        first.runUntil([] { return view().getMailboxName() == "saved" && !view().isMailboxWorking(); }, kPatience));
    journey.screen.tap("inbox");
    ASSERT_TRUE(first.runUntil(
        [] {
            const std::optional<MailMessage> newest = view().getMessageByIndex(1);
            return view().getMailboxName() == "inbox" && !view().isMailboxWorking() && newest &&
                   newest->subject == "Meet";
        },
        kPatience));
    ASSERT_TRUE(first.settle());
    journey.screen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_view.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "attachments/coords"));
    EXPECT_EQ(journey.screen.text("attachments/count"), where);
    journey.screen.shoot("mail_place_in_text");
    journey.screen.tap("attachments/coords");
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
                   centre->province_id == home->province_id && centre->chunk_id == home->chunk_id &&
                   centre->tile_id == home->tile_id;
        },
        kPatience));
    EXPECT_FALSE(journey.screen.isOpen("mail_view.rml"));
}

} // namespace
} // namespace veldrane
