#include "base/Json.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/bookmarks/Bookmark.h"
#include "platform/input/SoftKeyboard.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

MailData& view() {
    return MailData::GetInstance();
}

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
                return view().message && view().message->idx == row && screen.isOpen("mail_view.rml") &&
                       screen.text("body_text") == body && arrow("down") && arrow("up");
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
    EXPECT_EQ(view().message->idx, 2) << "nothing lies below the last row";
    screen.tap(arrow("up"));
    ASSERT_TRUE(opened(1, "Gladly."));
    ASSERT_TRUE(second.runUntil([] { return view().message && !view().isCurrentMessageBlocked(); }, kPatience));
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
    // The oldest thread, the first of those of the earliest time, made room for it.
    const auto oldest = std::ranges::min_element(kept, [](const auto& one, const auto& other) {
        return std::pair(one.second, one.first) < std::pair(other.second, other.first);
    });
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
    EXPECT_EQ(view().message->idx, 1) << "the newest letter of the thread";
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
