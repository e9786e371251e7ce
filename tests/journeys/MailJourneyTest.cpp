#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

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

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    ASSERT_TRUE(other.reachGame());
    const std::string secondName = Empire::current()->getName();
    ASSERT_TRUE(openInbox(second));
    ASSERT_TRUE(writeLetter(second, other.screen, firstName, "Trade"));
    ASSERT_TRUE(second.runUntil([] { return MailCompose::GetInstance().blockCompose == false; }, kPatience));

    first.activate();
    ASSERT_TRUE(first.runUntil([] { return newestMail() && newestMail()->subject == "Trade"; }, kPatience));
    EXPECT_FALSE(AudioEngine::GetInstance().getActiveSoundChannels(Sounds::mailNewMail).empty());
    EXPECT_TRUE(journey.screen.isVisible("nav_mail_badge"));
    EXPECT_EQ(newestMail()->from, secondName);
    view().readMessage(1);
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_view.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("body_text"), "Shall we trade grain for iron?");
    journey.screen.shoot("mail_letter");
    journey.screen.tap("reply_button");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    first.advance(0.3);
    EXPECT_EQ(journey.screen.find("subject_field")->GetValue(), "Re: Trade");
    journey.screen.type("body_field", "Gladly.");
    ASSERT_TRUE(first.runUntil([] { return MailCompose::GetInstance().block_checked(); }, kPatience));
    journey.screen.tap("send_button");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.settle());

    second.activate();
    ASSERT_TRUE(second.runUntil(
        [] {
            const std::optional<QDThread> thread = view().getThreadByIndex(1);
            return thread && thread->count() == 2;
        },
        kPatience))
        << "the reply comes back as one thread with the letter";
    view().followThread(1);
    ASSERT_TRUE(second.runUntil([] { return view().hasThread(); }, kPatience));
    EXPECT_EQ(view().getMessageByIndex(1)->body, "Gladly.");
    view().readMessage(1);
    ASSERT_TRUE(second.runUntil([&] { return other.screen.isOpen("mail_view.rml"); }, kPatience));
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

    // The reply's own page keeps a copy among the saved mail, and deletes it from the thread once confirmed.
    second.activate();
    Screen& screen = other.screen;
    ASSERT_TRUE(screen.isOpen("mail_view.rml"));
    screen.tap("saved_frame");
    ASSERT_TRUE(second.runUntil([] { return view().isCurrentMessageSaved(); }, kPatience));
    screen.tap("delete_button");
    ASSERT_TRUE(second.runUntil([&] { return screen.isVisible("ok"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(second.runUntil([] { return view().hasThread() && view().getMessageCount() == 1; }, kPatience))
        << "the thread still holds " << view().getMessageCount();
    ASSERT_TRUE(second.settle());
    if (screen.isOpen("mail_view.rml"))
        view().closeMessagePopup();
    ASSERT_TRUE(second.settle());

    // Back in the inbox, every row is marked read at once and then deleted at once.
    screen.tap("thread_back");
    ASSERT_TRUE(second.runUntil([] { return !view().hasThread() && view().getMessageCount() > 0; }, kPatience));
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
}

} // namespace
} // namespace veldrane
