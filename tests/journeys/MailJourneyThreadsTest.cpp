#include "support/MailJourney.h"

// Mail between two players: writing, reading, replying in the same thread and blocking.

namespace veldrane {
namespace {

TEST(MailJourney, OnePlayerWritesAnotherReadsRepliesInTheSameThreadAndBlocks) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();
    ASSERT_TRUE(openInbox(first));
    EXPECT_EQ(newestMail()->message_id, QDMail::globalMessageIDOffset()) << "the welcome letter";

    // The kingdom's laws come among the notices as a help message, which opens on the help page.
    Screen& firstScreen = journey.screen;
    firstScreen.tap("notice");
    const auto lawsRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : firstScreen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find("The laws of the kingdom") != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(first.runUntil([&] { return view().getMailboxName() == "notice" && lawsRow(); }, kPatience));
    firstScreen.tap(lawsRow());
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("v_help_default.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.text("help_title"), "The laws of the kingdom");
    EXPECT_EQ(firstScreen.text("help_body").rfind("Keep your word to your allies", 0), 0u);
    EXPECT_NE(firstScreen.text("help_tips").find("A new city is shielded for its first three days"), std::string::npos);
    first.frames(3);
    firstScreen.shoot("mail_help");
    firstScreen.tap("nav_back_btn");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("v_help_default.rml"); }, kPatience));
    firstScreen.tap("inbox");
    ASSERT_TRUE(
        first.runUntil([&] { return view().getMailboxName() == "inbox" && view().isMailboxLoaded(); }, kPatience));

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    ASSERT_TRUE(other.reachGame());
    const std::string secondName = Empire::current()->getName();
    ASSERT_TRUE(openInbox(second));
    ASSERT_TRUE(writeLetter(second, other.screen, firstName, "Trade"));
    ASSERT_TRUE(second.runUntil([] { return MailCompose::GetInstance().blockCompose == false; }, kPatience));

    first.activate();
    ASSERT_TRUE(first.runUntil([] { return newestMail() && newestMail()->subject == "Trade"; }, kPatience));
    const TileLocation home = *City::current()->map();
    ASSERT_FALSE(Bookmark::createBookmark("Home of the granary", home.province_id, home.tile_id, home.chunk_id,
                                          {std::string(Bookmark::FRIEND)}, nullptr));
    EXPECT_FALSE(AudioEngine::GetInstance().getActiveSoundChannels(Sounds::mailNewMail).empty());
    EXPECT_TRUE(journey.screen.isVisible("nav_mail_badge"));
    EXPECT_EQ(newestMail()->from, secondName);
    view().readMessage(1);
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_view.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("body_text"), "Shall we trade grain for iron?");
    journey.screen.shoot("mail_letter");
    // The check of whether the recipient blocks the writer, failed by the server, decides nothing: the letter waits
    // for the check that its Send asks for again.
    journey.sandbox.fail({.match = "block/is_blocked", .count = 1});
    journey.screen.tap("reply_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(MailCompose::GetInstance().block_checked());
    first.advance(0.3);
    EXPECT_EQ(journey.screen.find("subject_field")->GetValue(), "Re: Trade");
    journey.screen.type("body_field", "Gladly.");
    // The reply carries the bookmark of the first player's city, taken from the bookmark page: a tap on its row
    // attaches it, a second takes it off and a third attaches it again.
    ASSERT_TRUE(first.runUntil([] { return Bookmark::GetAll().size() == 1; }, kPatience));
    journey.screen.tap("attach_button");
    ASSERT_TRUE(showsSoon(first, journey.screen, "bookmark_list/name"));
    EXPECT_EQ(journey.screen.text("bookmark_list/name"), "Home of the granary");
    for (const char* detail : {"mail_attached", "mail_attach_tap", "mail_attached"}) {
        journey.screen.tap("bookmark_list/name");
        ASSERT_TRUE(first.runUntil(
            [&] {
                return journey.screen.find("bookmark_list/detail") &&
                       journey.screen.text("bookmark_list/detail") == localize(detail);
            },
            kPatience))
            << detail;
    }
    EXPECT_EQ(MailCompose::GetInstance().attachments.size(), 1U);
    journey.screen.shoot("mail_attach");
    journey.screen.pressBack();
    ASSERT_TRUE(first.runUntil(
        [&] { return !journey.screen.isOpen("mail_attach.rml") && journey.screen.isVisible("send_button"); },
        kPatience));
    journey.screen.tap("send_button");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.settle());

    // A new letter: the first letters of a name in the To field offer the contact, a tap on it takes it and moves on
    // to the subject, and the bar above the keyboard steps on to the body and then puts the keyboard away.
    view().closeMessagePopup();
    ASSERT_TRUE(showsSoon(first, journey.screen, "compose_button"));
    journey.screen.tap("compose_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    first.advance(0.3);
    // Send with nobody named asks who the letter is for, and sends nothing.
    const auto sends = [&] { return std::ranges::count(journey.sandbox.requests(), "email/send_message"); };
    const auto sent = sends();
    journey.screen.tap("send_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Who is it for?");
    EXPECT_EQ(journey.screen.text("description"), "Write the name of the ruler you are writing to.");
    journey.screen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(sends(), sent);
    EXPECT_TRUE(journey.screen.isOpen("mail_compose.rml"));
    journey.screen.type("to_field", secondName.substr(0, 3));
    ASSERT_TRUE(showsSoon(first, journey.screen, "contact_list/name"));
    EXPECT_EQ(journey.screen.text("contact_list/name"), secondName);
    journey.screen.shoot("mail_contact_suggested");
    journey.screen.tap("contact_list/name");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.find("to_field")->GetValue() == secondName; }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("contact_list/name"));
    EXPECT_EQ(MailCompose::GetInstance().currentFocus, 2);
    ASSERT_TRUE(showsSoon(first, journey.screen, "next_field"));
    journey.screen.tap("next_field");
    EXPECT_EQ(MailCompose::GetInstance().currentFocus, 3);
    EXPECT_TRUE(journey.screen.find("body_field")->HasFocus());
    // A line longer than the field is wide wraps and is taken; text that would run the body past its fifty lines
    // is refused.
    {
        const std::string sentence = "The herons gather at the ford before dawn, and the reeds hide them well. ";
        std::string paragraph;
        for (int count = 0; count < 4; ++count)
            paragraph += sentence;
        journey.screen.type("body_field", paragraph);
        EXPECT_EQ(journey.screen.find("body_field")->GetValue(), paragraph);
        std::string flood;
        for (int count = 0; count < 200; ++count)
            flood += sentence;
        journey.screen.type("body_field", flood);
        EXPECT_EQ(journey.screen.find("body_field")->GetValue(), paragraph) << "the body took the flood";
    }
    journey.screen.tap("done_button");
    first.frames(2);
    EXPECT_FALSE(journey.screen.find("body_field")->HasFocus()) << "the keyboard is put away";
    // Giving up a letter that names someone asks first.
    journey.screen.tap("cancel_button");
    ASSERT_TRUE(showsSoon(first, journey.screen, "ok"));
    journey.screen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    // The page takes no second opening for a moment after it opened.
    ASSERT_TRUE(first.advanceUntil([] { return !MailCompose::GetInstance().blockCompose; }));
    ASSERT_TRUE(first.settle());

    second.activate();
    ASSERT_TRUE(second.runUntil(
        [] {
            const std::optional<QDThread> thread = view().getThreadByIndex(1);
            return thread && thread->count() == 2;
        },
        kPatience))
        << "the reply comes back as one thread with the letter";

    // A search by the sender's name, in capitals and with blanks around it, lists only the thread of the reply; the
    // search button then hides the bar and brings the whole inbox back.
    Screen& screen = other.screen;
    const int listed = view().getMessageCount();
    ASSERT_GE(listed, 2) << "the welcome letter and the thread";
    screen.tap("search_button");
    ASSERT_TRUE(showsSoon(second, screen, "search_go"));
    std::string shouted = firstName;
    std::ranges::transform(shouted, shouted.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    screen.type("search_input", "  " + shouted + " ");
    // A tap on the bare toolbar beside the search falls through to the page's background, which puts the keyboard
    // away.
    ASSERT_TRUE(input::SoftKeyboard::GetInstance().isActive());
    {
        ASSERT_TRUE(screen.find("tools_space"));
        const RectF space = screen.find("tools_space")->GetRenderedBounds();
        const Ref<rml::Element> under =
            screen.context().GetElementAtPoint({space.left() + space.size.w / 2, space.top() + space.size.h / 2});
        ASSERT_TRUE(under);
        EXPECT_EQ(under->GetId(), "mail_bg");
    }
    screen.tap("tools_space");
    EXPECT_TRUE(second.runUntil([] { return !input::SoftKeyboard::GetInstance().isActive(); }, kPatience));
    screen.tap("search_go");
    ASSERT_TRUE(second.runUntil([] { return view().isSearching() && view().getMessageCount() == 1; }, kPatience))
        << view().getMessageCount() << " rows found";
    EXPECT_EQ(view().getThreadByIndex(1)->count(), 1U) << "only the reply comes from its sender";
    screen.shoot("mail_search");
    // A tap on the row found opens its one letter, and the way back leads to the rows found again.
    ASSERT_TRUE(showsSoon(second, screen, "mail_list/email_tableviewcell_content"));
    screen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_view.rml") && screen.text("body_text") == "Gladly."; },
                                kPatience));
    screen.tap("nav_back_btn");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("mail_view.rml"); }, kPatience));
    EXPECT_TRUE(view().isSearching());
    EXPECT_EQ(view().getMessageCount(), 1);
    screen.tap("search_button");
    ASSERT_TRUE(second.runUntil([&] { return !view().isSearching() && view().getMessageCount() == listed; }, kPatience))
        << view().getMessageCount() << " rows after the search";
    EXPECT_FALSE(screen.isVisible("search_go"));
    ASSERT_TRUE(second.settle());
    view().followThread(1);
    ASSERT_TRUE(second.runUntil([] { return view().hasThread(); }, kPatience));
    EXPECT_EQ(view().getMessageByIndex(1)->body, "Gladly.");
    view().readMessage(1);
    ASSERT_TRUE(second.runUntil([&] { return other.screen.isOpen("mail_view.rml"); }, kPatience));
    // The reader keeps the attached place among their own bookmarks, from the bar under the letter.
    ASSERT_TRUE(showsSoon(second, screen, "collect_button_0"));
    EXPECT_EQ(screen.text("attachments/count"), "Home of the granary");
    EXPECT_TRUE(Bookmark::GetAll().empty());
    screen.tap("collect_button_0");
    ASSERT_TRUE(second.runUntil([] { return Bookmark::GetAll().size() == 1; }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.hasClass("collect_button_0", "navigation_claimed"); }, kPatience));
    const Ref<Bookmark> kept = Bookmark::GetAll().front();
    EXPECT_EQ(kept->values()["name"_k], "Home of the granary");
    EXPECT_TRUE(kept->values()["categories"_k]["friend"_k].truthy()) << "a friend's place stays a friend's";
    screen.shoot("mail_bookmark_kept");
    // The letter's translate button asks the server for the other wording, and the same button brings the first back.
    ASSERT_TRUE(screen.isVisible("translate_button"));
    screen.tap("translate_button");
    ASSERT_TRUE(
        second.runUntil([&] { return screen.text("translate_button") == localize("mail_show_original"); }, kPatience));
    EXPECT_TRUE(view().isMessageTranslated());
    EXPECT_EQ(screen.text("body_text"), "[en] Gladly.") << "the sandbox marks its translations by their language";
    screen.tap("translate_button");
    ASSERT_TRUE(
        second.runUntil([&] { return screen.text("translate_button") == localize("mail_translate"); }, kPatience));
    EXPECT_EQ(screen.text("body_text"), "Gladly.");
    // The arrows of the bar above the letter step to the older letter of the thread and back; the way past either end
    // stays grey.
    const auto arrow = [&](std::string_view direction) {
        for (const Ref<rml::Element>& button : screen.visibleWithClass(direction))
            if (button->GetParentNode() && button->GetParentNode()->IsClassSet("top_right"))
                return button;
        return Ref<rml::Element>();
    };
    const auto opened = [&](int row, std::string_view body) {
        return second.runUntil(
            [&] {
                return view().reader().message && view().reader().message->idx == row &&
                       screen.isOpen("mail_view.rml") && screen.text("body_text") == body && arrow("down") &&
                       arrow("up");
            },
            kPatience);
    };
    ASSERT_TRUE(opened(1, "Gladly."));
    EXPECT_NE(arrow("up")->GetAttribute("style").find("grey"), std::string::npos) << "the newest row";
    screen.tap(arrow("down"));
    ASSERT_TRUE(opened(2, "Shall we trade grain for iron?")) << "the older letter";
    screen.shoot("mail_older_letter");
    EXPECT_NE(arrow("down")->GetAttribute("style").find("grey"), std::string::npos) << "the last row";
    screen.tap(arrow("down"));
    second.advance(0.3);
    EXPECT_EQ(view().reader().message->idx, 2) << "nothing lies below the last row";
    screen.tap(arrow("up"));
    ASSERT_TRUE(opened(1, "Gladly."));
    ASSERT_TRUE(
        second.runUntil([] { return view().reader().message && !view().isCurrentMessageBlocked(); }, kPatience));
    ASSERT_TRUE(second.settle());
    other.screen.tap("block_btn");
    ASSERT_TRUE(second.runUntil([&] { return other.screen.isOpen("block_notice_popup.rml"); }, kPatience));
    other.screen.tap("ok");
    ASSERT_TRUE(second.runUntil([] { return view().isCurrentMessageBlocked(); }, kPatience));
    ASSERT_TRUE(second.settle());

    first.activate();
    view().closeMessagePopup();
    MailCompose::GetInstance().openMessage({{"recipient", secondName}});
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << "the blocked popup";
    EXPECT_FALSE(journey.screen.isOpen("mail_compose.rml"));
    // A letter to the same name picked from the contacts is checked only at Send, where the block stops it.
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    first.advance(2.1);
    ASSERT_TRUE(showsSoon(first, journey.screen, "compose_button"));
    journey.screen.tap("compose_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    first.advance(0.3);
    journey.screen.type("to_field", secondName.substr(0, 3));
    ASSERT_TRUE(showsSoon(first, journey.screen, "contact_list/name"));
    ASSERT_EQ(journey.screen.text("contact_list/name"), secondName);
    journey.screen.tap("contact_list/name");
    journey.screen.type("subject_field", "Still there?");
    journey.screen.type("body_field", "The grain waits.");
    const auto lettersSent = [&] { return std::ranges::count(journey.sandbox.requests(), "email/send_message"); };
    const auto sentBefore = lettersSent();
    journey.screen.tap("send_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << "the blocked popup at Send";
    EXPECT_EQ(journey.screen.text("title"), localize("mailcompose_blocked_title"));
    EXPECT_FALSE(journey.screen.isOpen("mail_compose.rml"));
    EXPECT_EQ(lettersSent(), sentBefore) << "nothing was sent";
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));

    // The reply's own page keeps a copy among the saved mail, and deletes it from the thread once confirmed.
    second.activate();
    ASSERT_TRUE(screen.isOpen("mail_view.rml"));
    screen.tap("saved_frame");
    ASSERT_TRUE(second.runUntil([] { return view().isCurrentMessageSaved(); }, kPatience));
    // A delete that the server fails leaves the letter in the thread; the page, which had moved on to the older
    // letter, stays there at its own row, and the arrow up leads back to the reply for another try.
    journey.sandbox.fail({.match = "email/archive_message", .count = 1});
    screen.tap("delete_button");
    ASSERT_TRUE(second.runUntil([&] { return screen.isVisible("ok"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(view().getMessageCount(), 2) << "the letter stays";
    ASSERT_TRUE(opened(2, "Shall we trade grain for iron?"));
    screen.tap(arrow("up"));
    ASSERT_TRUE(opened(1, "Gladly."));
    ASSERT_TRUE(view().isCurrentMessageSaved()) << "the saved reply";
    ASSERT_TRUE(showsSoon(second, screen, "delete_button"));
    screen.tap("delete_button");
    ASSERT_TRUE(second.runUntil([&] { return screen.isVisible("ok"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(second.runUntil([] { return view().hasThread() && view().getMessageCount() == 1; }, kPatience))
        << "the thread still holds " << view().getMessageCount();
    ASSERT_TRUE(second.settle());
    if (screen.isOpen("mail_view.rml"))
        view().closeMessagePopup();
    ASSERT_TRUE(second.settle());

    // Inside the thread, checking all and marking them read asks for the thread's own letters.
    const auto marks = [&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::count(sent.begin(), sent.end(), "email/mark_messages_read");
    };
    const auto marked = marks();
    screen.tap("check_all");
    ASSERT_TRUE(showsSoon(second, screen, "mark_checked"));
    screen.tap("mark_checked");
    ASSERT_TRUE(second.runUntil([&] { return marks() == marked + 1 && !view().isMailboxWorking(); }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return !screen.isVisible("mark_checked"); }, kPatience)) << "the checks are gone";
    EXPECT_TRUE(view().hasThread());
    ASSERT_TRUE(second.settle());

    // Back in the inbox, every row is marked read at once and then deleted at once.
    screen.tap("thread_back");
    ASSERT_TRUE(second.runUntil([] { return !view().hasThread() && view().getMessageCount() > 1; }, kPatience));

    // The saved tab holds the copy of the reply, which its star there lets go.
    screen.tap("saved");
    ASSERT_TRUE(second.runUntil(
        [] {
            return view().getMailboxName() == "saved" && view().isMailboxLoaded() && !view().isMailboxWorking() &&
                   view().getMessageCount() == 1;
        },
        kPatience))
        << view().getMailboxName() << " holds " << view().getMessageCount();
    EXPECT_NE(screen.text("mail_list").find("Gladly."), std::string::npos) << screen.text("mail_list");
    screen.shoot("mail_saved");
    screen.tap("mail_list/saved_frame");
    ASSERT_TRUE(second.runUntil([] { return view().getMessageCount() == 0 && !view().isMailboxWorking(); }, kPatience))
        << view().getMessageCount() << " saved";
    screen.tap("inbox");
    ASSERT_TRUE(second.runUntil(
        [] {
            return view().getMailboxName() == "inbox" && view().isMailboxLoaded() && !view().isMailboxWorking() &&
                   view().getMessageCount() > 1;
        },
        kPatience));

    // A letter starred on its own page is kept among the saved mail; there, the star of its page lets it go again,
    // and the page closes on the mailbox that is now empty.
    ASSERT_TRUE(second.settle());
    screen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_view.rml"); }, kPatience));
    const std::string starred = screen.text("subject");
    ASSERT_TRUE(showsSoon(second, screen, "saved_frame"));
    screen.tap("saved_frame");
    ASSERT_TRUE(second.runUntil([] { return view().isCurrentMessageSaved(); }, kPatience));
    view().closeMessagePopup();
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("mail_view.rml"); }, kPatience));
    screen.tap("saved");
    ASSERT_TRUE(second.runUntil(
        [] {
            return view().getMailboxName() == "saved" && view().isMailboxLoaded() && !view().isMailboxWorking() &&
                   view().getMessageCount() == 1;
        },
        kPatience))
        << view().getMessageCount() << " saved";
    ASSERT_TRUE(second.settle());
    screen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_view.rml"); }, kPatience));
    EXPECT_EQ(screen.text("subject"), starred);
    ASSERT_TRUE(showsSoon(second, screen, "saved_frame"));
    screen.tap("saved_frame");
    ASSERT_TRUE(second.runUntil(
        [&] { return !screen.isOpen("mail_view.rml") && view().getMessageCount() == 0 && !view().isMailboxWorking(); },
        kPatience))
        << view().getMessageCount() << " saved";
    screen.tap("inbox");
    ASSERT_TRUE(second.runUntil(
        [] {
            return view().getMailboxName() == "inbox" && view().isMailboxLoaded() && !view().isMailboxWorking() &&
                   view().getMessageCount() > 1;
        },
        kPatience));

    // One row checked by its own mark is marked read alone, and then deleted alone, with the one letter that its
    // thread still holds.
    const int rows = view().getMessageCount();
    screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(showsSoon(second, screen, "mark_checked"));
    EXPECT_EQ(screen.text("read_count"), "(1)");
    // A second tap on the same mark lets the row go, and the footer with it; a third checks it again.
    screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isVisible("mark_checked"); }, kPatience)) << "the check is gone";
    screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(showsSoon(second, screen, "mark_checked"));
    EXPECT_EQ(screen.text("read_count"), "(1)");
    // A marking that the server fails leaves the row checked and the page ready for another try.
    journey.sandbox.fail({.match = "email/mark_messages_read", .count = 1});
    const auto failedBefore = marks();
    screen.tap("mark_checked");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(marks(), failedBefore + 1);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(
        second.runUntil([&] { return !screen.isOpen("error_popup.rml") && !view().isMailboxWorking(); }, kPatience));
    EXPECT_EQ(view().getMessageCount(), rows);
    ASSERT_TRUE(screen.isVisible("mark_checked"));
    EXPECT_EQ(screen.text("read_count"), "(1)");
    const auto readBefore = marks();
    screen.tap("mark_checked");
    ASSERT_TRUE(second.runUntil([&] { return marks() == readBefore + 1 && !view().isMailboxWorking(); }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return !screen.isVisible("mark_checked"); }, kPatience)) << "the check is gone";
    ASSERT_TRUE(second.settle());
    screen.tap("mail_list/checkmark_frame");
    ASSERT_TRUE(showsSoon(second, screen, "delete_checked"));
    EXPECT_EQ(screen.text("delete_count"), "(1)");
    // A deletion that the server fails keeps the row, still checked.
    journey.sandbox.fail({.match = "email/archive_messages", .count = 1});
    screen.tap("delete_checked");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(
        second.runUntil([&] { return !screen.isOpen("error_popup.rml") && !view().isMailboxWorking(); }, kPatience));
    EXPECT_EQ(view().getMessageCount(), rows);
    ASSERT_TRUE(screen.isVisible("delete_checked"));
    EXPECT_EQ(screen.text("delete_count"), "(1)");
    screen.tap("delete_checked");
    ASSERT_TRUE(
        second.runUntil([&] { return view().getMessageCount() == rows - 1 && !view().isMailboxWorking(); }, kPatience))
        << view().getMessageCount() << " rows left of " << rows;
    ASSERT_TRUE(second.settle());
    screen.tap("check_all");
    ASSERT_TRUE(showsSoon(second, screen, "mark_checked"));
    screen.tap("mark_checked");
    ASSERT_TRUE(second.runUntil(
        [] {
            for (int row = 1; row <= view().getMessageCount(); ++row)
                if (const std::optional<MailMessage> shown = view().getMessageByIndex(row); shown && shown->isUnread())
                    return false;
            return !view().isMailboxWorking();
        },
        kPatience));
    screen.tap("check_all");
    ASSERT_TRUE(showsSoon(second, screen, "delete_checked"));
    screen.tap("delete_checked");
    ASSERT_TRUE(second.runUntil([] { return view().getMessageCount() == 0 && !view().isMailboxWorking(); }, kPatience))
        << view().getMessageCount() << " rows left";
    screen.shoot("mail_inbox_cleared");

    // The one it wrote to stays among its contacts across a restart, though no letter of theirs is left.
    second.restart();
    ASSERT_TRUE(other.reachGame());
    ASSERT_TRUE(openInbox(second));
    screen.tap("compose_button");
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_compose.rml"); }, kPatience));
    second.advance(0.3);
    screen.type("to_field", firstName.substr(0, 3));
    ASSERT_TRUE(showsSoon(second, screen, "contact_list/name"));
    EXPECT_EQ(screen.text("contact_list/name"), firstName);
}

} // namespace
} // namespace veldrane
