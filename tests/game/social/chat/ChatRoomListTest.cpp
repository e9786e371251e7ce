#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/BackButtonController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/app/Clock.h"
#include "platform/gfx/Alert.h"
#include "platform/input/Input.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

/// One room's list as its page shows it, with the page's own style.
class ChatRoomListTest : public testing::Test {
protected:
    ChatRoomListTest() {
        client.server().logIn();
        syncPlainPlayer();
        syncRecord("empire", "1", {{"home_province_id", 1}, {"isolation_id", 3}});
        client.frames(2);
        client.writeContent("chat_list_sample.rml", R"(<rml><head><link href="theme.rcss"/><link href="chat.rcss"/>
            </head><body class="chat_page" style="width: 360px; height: 520px">
            <div id="chat_room" style="display: flex; flex-direction: column; height: 520px">
            <div id="welcome" class="hide"><span id="welcome_text"/></div>
            <tableview id="chat_msgs"/></div></body></rml>)");
    }

    /// A line of another player's, sent `age` seconds ago.
    static chat::ChatMessage line(int number, std::string body, double age = 3600) {
        const Value sender = {{"name", "Ash"}, {"game_id", 12}, {"qd_id", 12}, {"image_index", 2}};
        return {.id = "m" + std::to_string(number),
                .nick = "Ash",
                .senderJid = "p12@chat",
                .senderDetails = json::encode(sender),
                .body = std::move(body),
                .time = platform::Clock::GetInstance().getWallTime() - age};
    }

    Ref<UIDocument> shown(const std::deque<chat::ChatMessage>& messages) {
        const Ref<UIDocument> document = screen.open("chat_list_sample.rml");
        EXPECT_TRUE(document);
        room->show(Ref<rml::Document>(document.get()), messages);
        client.frames(3);
        return document;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<ChatRMLInterface> room = make<ChatRMLInterface>("kingdom");
};

/// The list opens on its newest line, whole, however tall the lines above it are.
TEST_F(ChatRoomListTest, TheListOpensOnItsNewestLineWhole) {
    std::deque<chat::ChatMessage> messages;
    for (int n = 0; n < 40; ++n)
        messages.push_back(line(n, n % 3 ? "short line " + std::to_string(n)
                                         : "a line long enough to wrap over several rows of the bubble, number " +
                                               std::to_string(n) + std::string(120, 'x')));
    const Ref<UIDocument> document = screen.open("chat_list_sample.rml");
    ASSERT_TRUE(document);
    room->show(Ref<rml::Document>(document.get()), messages);
    // As the room's page does, the welcome message over the list shows once the list is filled.
    document->GetElementById("welcome_text")
        ->SetInnerText("Welcome to the Night Owls! Help each other, and ask in here.");
    document->GetElementById("welcome")->SetClass("hide", false);
    client.frames(3);
    const Ref<rml::Element> list = document->GetElementById("chat_msgs");
    ASSERT_TRUE(list);
    screen.shoot("chat_list_opens_at_newest");
    EXPECT_GE(list->GetScrollTop() + list->GetClientHeight(), list->GetScrollHeight() - 1)
        << "scrolled to " << list->GetScrollTop() << " of " << list->GetScrollHeight() << " in "
        << list->GetClientHeight();
    const Ref<rml::Element> newest = document->GetElementById(room->g_msg_cells.back()->bodyId);
    ASSERT_TRUE(newest);
    const double bottom = list->GetAbsoluteOffset().y + list->GetClientHeight();
    EXPECT_LE(newest->GetAbsoluteOffset().y + newest->GetClientHeight(), bottom + 1);
    EXPECT_GE(newest->GetAbsoluteOffset().y, list->GetAbsoluteOffset().y);
}

/// The elapsed time of each line moves on while the list is open.
TEST_F(ChatRoomListTest, TheTimeOfEachLineMovesOnWhileTheListIsOpen) {
    const Ref<UIDocument> document = shown({line(1, "hello", 0)});
    const Ref<rml::Element> time = document->GetElementById(room->g_msg_cells.back()->timeId);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->GetInnerText(), localize("time_second"));
    const double sent = room->g_msg_cells.back()->timestamp;
    for (const double wait : {30.0, 90.0}) {
        client.advance(wait);
        const double elapsed = UlvChatUtils::ChatTime() - sent;
        EXPECT_EQ(time->GetInnerText(), elapsed < 60 ? localize("time_seconds", {{"time", std::round(elapsed)}})
                                                     : localize("time_minutes", {{"time", std::round(elapsed / 60)}}))
            << elapsed;
    }
}

/// However many line breaks a foreign client puts in a line, its bubble stays a few lines tall.
TEST_F(ChatRoomListTest, ALineOfManyBreaksMakesABubbleOfAFewLines) {
    std::string broken;
    for (int n = 0; n < 250; ++n)
        broken += "x\n";
    const Ref<UIDocument> document = shown({line(1, "one line"), line(2, broken), line(3, "a\n\n\n\n\nb\r\nc")});
    const Ref<rml::Element> plain = document->GetElementById(room->g_msg_cells[0]->bodyId);
    const Ref<rml::Element> tall = document->GetElementById(room->g_msg_cells[1]->bodyId);
    ASSERT_TRUE(plain && tall);
    screen.shoot("chat_list_many_breaks");
    // No taller than the same words on one line, wrapped, and the few breaks that stay.
    std::string spaced = broken;
    std::ranges::replace(spaced, '\n', ' ');
    const double oneLine = tall->GetWrappedTextHeight(spaced, std::floor(tall->GetClientWidth()));
    const double lineHeight = plain->GetClientHeight();
    EXPECT_LE(tall->GetClientHeight(), oneLine + 4 * lineHeight + 1);
    EXPECT_LE(room->g_msg_cells[1]->text_height, oneLine + 4 * lineHeight + 1);
    EXPECT_LE(std::ranges::count(room->g_msg_cells[1]->msg_body, '\n'), 4);
    // A few breaks stay, and runs of them count as one.
    EXPECT_EQ(room->g_msg_cells[2]->msg_body, "a\nb\nc");
}

/// Return answers the notice that came up over the chat as the player typed, whether the notice took the focus or the
/// chat's input kept it.
TEST_F(ChatRoomListTest, ReturnAnswersTheNoticeOverTheChat) {
    BackButtonController::GetInstance();
    const Ref<UIDocument> input = screen.open(ChatScene::kInputDocument);
    ASSERT_TRUE(input);
    for (const bool keepsFocus : {false, true}) {
        SCOPED_TRACE(keepsFocus ? "the input keeps the focus" : "the notice takes the focus");
        screen.type("input", "hello");
        bool answered = false;
        ASSERT_TRUE(CommonPopups::Error(
            {.title = "error_title", .description = "chat_room_not_joined", .ok_func = [&] { answered = true; }}));
        client.frames(2);
        ASSERT_EQ(Popup::Count(), 1);
        if (keepsFocus) {
            input->GetElementById("input")->Focus();
            ASSERT_TRUE(input->GetElementById("input")->HasFocus());
        }
        input::Input::GetInstance().pressKey(input::Key::Enter);
        client.frames(2);
        EXPECT_EQ(Popup::Count(), 0);
        EXPECT_TRUE(answered);
    }

    // An alert of the window's own is answered as before.
    bool confirmed = false;
    gfx::Alert::Show({.title = "Oops", .onDismissed = [&](gfx::AlertResult result) {
                          confirmed = result == gfx::AlertResult::Confirm;
                      }});
    input::Input::GetInstance().pressKey(input::Key::Enter);
    client.frames(2);
    EXPECT_FALSE(gfx::Alert::Top());
    EXPECT_TRUE(confirmed);
}

} // namespace
} // namespace veldrane
