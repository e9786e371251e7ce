/*
 * Plays two clients against one sandbox to check chat from sending to history. The first founds an
 * alliance and speaks in the kingdom tab; the second reads that row, joins the alliance from its
 * menu and answers in the alliance tab, and both then go through a stop and restart of the chat
 * server. The helpers act through the screen and read results from the chat singletons, either as
 * rows of the open list or as messages held by the alliance room. Steps depend on each other, so
 * each wait must succeed before the next action.
 */
#include "framework/chat/ChatConnection.h"
#include "framework/chat/ChatRoom.h"
#include "framework/scene/SceneManager.h"
#include "game/alliance/AllianceController.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

ChatController& chat() {
    return ChatController::GetInstance();
}

// The element must exist before its visibility is asked for, so an id whose document has not
// loaded yet just keeps the wait going.
bool shows(TestClient& client, Screen& screen, const std::string& id) {
    return client.runUntil([&] { return screen.find(id) && screen.isVisible(id); }, kPatience);
}

/// The row that shows a message with that body, in the open room's list.
Ref<UlvMsgCellData> rowSaying(std::string_view tab, std::string_view body) {
    // A tab without an interface gives a null row, the same as a body not found, so callers can
    // poll this while the list is still being built. With equal bodies the first row wins, so each
    // message in the test has its own text.
    const Ref<ChatRMLInterface> shown = g_rmlInterfaceManager().getInterface(tab);
    if (!shown)
        return {};
    for (const Ref<UlvMsgCellData>& row : shown->g_msg_cells)
        if (row->msg_body == body)
            return row;
    return {};
}

/// The room of the alliance holds a message with that body.
bool allianceRoomHas(std::string_view body) {
    // Reads the room's messages rather than the rows, so the answer does not depend on which list
    // is on screen.
    const ChatRoom* room = chat().getRoomByJid(chat().allianceTabJid());
    if (!room || !room->source)
        return false;
    for (const chat::ChatMessage& message : room->source->messages())
        if (message.body == body)
            return true;
    return false;
}

bool openTab(TestClient& client, Screen& screen, const std::string& tab) {
    // The scene is opened only once the base tab has its room address; if that never comes, this
    // returns false without opening anything.
    if (!client.runUntil([] { return !chat().baseTabJid().empty(); }, kPatience))
        return false;
    ChatScene::Open(tab);
    return client.runUntil(
        [&] { return SceneManager::GetInstance().getActiveSceneName() == "Chat" && screen.isOpen("chat_room.rml"); },
        kPatience);
}

// Runs a single frame and does not wait for delivery, so callers poll for the result or, as with
// the spinner, look at what that frame showed.
void say(TestClient& client, Screen& screen, std::string_view text) {
    screen.type("input", text);
    screen.tap("send_button");
    client.frame();
}

void foundAlliance(TestClient& client, Screen& screen, const std::string& name, const std::string& tag) {
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(shows(client, screen, "create_btn"));
    screen.type("name_field", name);
    screen.type("tag_field", tag);
    screen.tap("create_btn");
    // The typed tag read back from the controller shows that the founding took effect, not just
    // that the button was tapped.
    ASSERT_TRUE(client.runUntil([&] { return AllianceController::GetInstance().getTag() == tag; }, kPatience));
}

TEST(ChatJourney, TwoPlayersMeetInTheKingdomJoinByTheMenuAndKeepTheirAlliancesHistoryAcrossARestart) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& firstScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    // Taken while the first player is the only one in play, because the sender's name is compared
    // later, when the second client is running.
    const std::string firstName = Empire::current()->getName();
    foundAlliance(first, firstScreen, "Night Owls", "OWL");
    ASSERT_TRUE(first.runUntil([] { return !chat().allianceTabJid().empty(); }, kPatience))
        << "the chat takes up the new alliance's room";
    ASSERT_TRUE(openTab(first, firstScreen, "kingdom"));
    say(first, firstScreen, "Anyone for the owls?");
    ASSERT_TRUE(first.runUntil([] { return rowSaying("kingdom", "Anyone for the owls?") != nullptr; }, kPatience));

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    ASSERT_TRUE(openTab(second, screen, "kingdom"));
    // The message was sent before this player entered the game, so the row has to come from what
    // the room kept.
    ASSERT_TRUE(second.runUntil([] { return rowSaying("kingdom", "Anyone for the owls?") != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> heard = rowSaying("kingdom", "Anyone for the owls?");
    EXPECT_EQ(heard->taggedName, "[OWL] " + firstName) << "the tag comes from the game server's records";
    EXPECT_EQ(heard->msg_owner, "other");

    // The row's tap target opens the action menu, whose join option applies by the sender's tag.
    ASSERT_TRUE(second.runUntil([&] { return screen.find(heard->onclickId) != nullptr; }, kPatience));
    screen.tap(heard->onclickId);
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("chat_admin_menu.rml"); }, kPatience));
    EXPECT_EQ(screen.text("option_0"), "Join alliance");
    screen.tap("option_0");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    ASSERT_TRUE(second.runUntil([] { return !chat().allianceTabJid().empty(); }, kPatience));

    ASSERT_TRUE(openTab(second, screen, "alliance"));
    // What the row showed the moment the message went, before the room could echo it.
    std::optional<bool> spinnerAtFirst;
    std::string ownerAtFirst;
    const Connection watch = ZRNotificationCenter::GetInstance().addObserver(ChatController::kMessageNotification, [&] {
        // Only the first sighting is recorded; without the check on spinnerAtFirst, the
        // notification after the echo could overwrite true with false.
        if (const Ref<UlvMsgCellData> row = rowSaying("alliance", "Hoot, I'm in."); row && !spinnerAtFirst) {
            spinnerAtFirst = row->show_loading;
            ownerAtFirst = row->msg_owner;
        }
    });
    say(second, screen, "Hoot, I'm in.");
    ASSERT_TRUE(spinnerAtFirst.has_value()) << "the own message shows at once";
    EXPECT_TRUE(*spinnerAtFirst) << "a spinner until the room echoes it";
    EXPECT_EQ(ownerAtFirst, "user");
    ASSERT_TRUE(second.runUntil(
        [] {
            const Ref<UlvMsgCellData> row = rowSaying("alliance", "Hoot, I'm in.");
            return row && !row->show_loading;
        },
        kPatience));

    first.activate();
    ASSERT_TRUE(openTab(first, firstScreen, "alliance"));
    ASSERT_TRUE(first.runUntil([] { return rowSaying("alliance", "Hoot, I'm in.") != nullptr; }, kPatience));

    // The chat server dies and comes back: both reconnect, and the room keeps what was said.
    journey.sandbox.stopChat(true);
    // The drop must be seen before the server returns, or the next wait could pass on the old
    // connection.
    ASSERT_TRUE(first.runUntil([] { return !chat().isChatConnected(); }, kPatience));
    journey.sandbox.stopChat(false);
    ASSERT_TRUE(first.runUntil([] { return chat().isChatConnected() && chat().hasEnteredCurrentRoom(); }, kPatience));
    EXPECT_TRUE(allianceRoomHas("Hoot, I'm in."));
    say(first, firstScreen, "Welcome back, all.");
    second.activate();
    // This text was sent after the restart, so its arrival also shows that the second client is
    // back in the room.
    ASSERT_TRUE(second.runUntil([] { return allianceRoomHas("Welcome back, all."); }, kPatience));
    EXPECT_TRUE(allianceRoomHas("Hoot, I'm in.")) << "the history outlived the restart";
}

} // namespace
} // namespace veldrane
