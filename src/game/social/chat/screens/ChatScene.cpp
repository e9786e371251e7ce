/*
 * Runs the chat scene: it switches tabs, shows or hides the input, sends what was typed and finds
 * the way back out. Tab changes meet in selectTab, which sets current_tab and the active room,
 * runs the tab's handler and then brings the input and the tab bar up to date. The tab shown and
 * the controller's active room can differ, so whether typing is allowed is judged from
 * current_tab. The scene to return to is kept in last_scene from entry until closeNavScene uses
 * it.
 */
#include "game/social/chat/screens/ChatScene.h"

#include "framework/chat/ChatConnection.h"
#include "framework/scene/HudHooks.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/Empire.h"
#include "game/social/chat/AllianceLoyaltyChatUtils.h"
#include "game/social/chat/ChatConstants.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatUtils.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace {

// ChatInput listens for Return on an element of this same id, so both must change together.
constexpr std::string_view kInputId = "input";

} // namespace

Ref<ChatScene> ChatScene::GetChatScene() {
    return SceneManager::GetInstance().getScene(GetName()).as<ChatScene>();
}

void ChatScene::Open(std::optional<std::string> tab) {
    const Ref<ChatScene> scene = GetChatScene();
    if (!scene)
        return;
    ChatController& chat = ChatController::GetInstance();
    if (!tab)
        tab = UlvChatUtils::CurrentTabName();
    // Asked again after the default room is set, since that may yield a tab; the alliance's tab is
    // the last resort.
    if (!tab) {
        chat.setActiveRoomToDefault();
        tab = UlvChatUtils::CurrentTabName().value_or(std::string(UlvChatUtils::AllianceChatRoomName));
    }
    scene->selectTab(*tab);
}

bool ChatScene::onLoad() {
    top_chat_bar = loadDocument(kTopBarDocument);
    _topNavBar = top_chat_bar;
    chat_input = loadDocument(kInputDocument);
    UlvChatUtils::AddInitialRMLInterfaces();
    // A room may come or go while its tab shows, as the player joins or leaves an alliance: the field follows it.
    _roomsChanged = ZRNotificationCenter::GetInstance().addObserver(
        ChatController::kRoomsChangedNotification, guard([this](const Notification&) {
            // The observer lives from load to unload, so it also runs while another scene is
            // active. Without this check the input could be shown over that scene.
            if (SceneManager::GetInstance().getActiveSceneName() == GetName())
                showInputForTab();
        }));
    return true;
}

void ChatScene::onUnload() {
    // Let go before the documents close, so that a change of rooms no longer reaches the input.
    _roomsChanged = {};
    UINavStackScene::onUnload();
    closeAllDocuments();
}

void ChatScene::onBeginScene() {
    UlvChatUtils::OnChatBeginScene();
    HudHooks::GetInstance().setVisible(HudPiece::NavBar, false);
    if (top_chat_bar)
        top_chat_bar->Show();
    showInputForTab();
    UINavStackScene::onBeginScene();
    refreshTabs();
}

void ChatScene::onEndScene() {
    UlvChatUtils::OnChatEndScene();
    if (chat_input)
        chat_input->Hide();
    input::SoftKeyboard::GetInstance().hide();
    UINavStackScene::onEndScene();
}

bool ChatScene::onBackPressed() {
    // With more than one page on the stack, back is left to the base class; on the tab's own page
    // it leaves the chat.
    if (getStackSize() > 1)
        return UINavStackScene::onBackPressed();
    closeNavScene();
    return false;
}

double ChatScene::getTopBarHeight() const {
    return top_chat_bar ? top_chat_bar->GetClientHeight() : _topBarClientHeight;
}

void ChatScene::onPushDocumentToStack(const std::string& name) {
    // The base call comes first: a page pushed after the bars were raised would cover them.
    UINavStackScene::onPushDocumentToStack(name);
    raiseBars();
}

void ChatScene::raiseBars() {
    // The bars stay over the pages.
    if (chat_input)
        chat_input->PullToFront();
    if (top_chat_bar)
        top_chat_bar->PullToFront();
    // Raised last, so floating documents end up above both bars. Those already gone or unloaded
    // are skipped.
    for (const Weak<rml::Document>& weak : _floating)
        if (const Ref<rml::Document> floating = weak.lock(); floating && !floating->IsUnloaded())
            floating->PullToFront();
}

void ChatScene::loadCurrentTab() {
    if (!UlvChatUtils::SelectFromCurrentTab(*this, false))
        Open();
}

bool ChatScene::selectTab(std::string_view name, bool /*quietly*/) {
    // An unknown name returns before the tab, the room or the scene is touched.
    const auto handlers = UlvChatUtils::GetTabChangeHandlers();
    const auto handler = handlers.find(name);
    if (handler == handlers.end())
        return false;
    ChatController& chat = ChatController::GetInstance();
    SceneManager& manager = SceneManager::GetInstance();
    // Read before the handler runs, because the handler may make the chat the active scene.
    const std::optional<std::string> previous = manager.getActiveSceneName();
    // Set before the handler, since a NoRoomPage reads current_tab as it loads to choose its text.
    current_tab = std::string(name);
    chat.setActiveRoom(UlvChatUtils::GetJidForTab(name));
    handler->second();
    // Only entering from another scene records a way back. Going from "City" to the chat does;
    // switching tabs inside it finds "Chat" as the previous scene and keeps the earlier record, or
    // closing would lead back to the chat.
    if (previous != GetName() && manager.getActiveSceneName() == GetName())
        last_scene = UlvChatUtils::GetLastScene(previous).value_or("City");
    // Needed here as well as in onBeginScene, which does not run for a switch between tabs of an
    // open chat.
    showInputForTab();
    refreshTabs();
    return true;
}

bool ChatScene::tabHasRoom() const {
    return !UlvChatUtils::GetJidForTab(current_tab).empty();
}

void ChatScene::showInputForTab() {
    if (!chat_input)
        return;
    // A tab whose room the player is not in shows a note in the room's place, and nothing typed there could reach
    // anyone: the field and its Send button go with the room, and come back when the room does.
    if (tabHasRoom()) {
        chat_input->Show();
        return;
    }
    chat_input->Hide();
    input::SoftKeyboard::GetInstance().hide();
}

void ChatScene::selectTabAtIndex(int position, bool quietly) {
    const std::vector<UlvChatUtils::Tab> tabs = UlvChatUtils::GetTabList();
    // Positions count from 1: with three tabs, 1 to 3 are taken, 3 selects tabs[2], and 0 or 4
    // does nothing.
    if (position < 1 || position > static_cast<int>(tabs.size()))
        return;
    selectTab(tabs[static_cast<std::size_t>(position - 1)].tab_name, quietly);
}

// Null until the input document is loaded; getText then gives an empty string, and sendFromInput
// stops there.
Ref<rml::Element> ChatScene::inputField() const {
    return chat_input ? chat_input->GetElementById(kInputId) : nullptr;
}

void ChatScene::setText(std::string_view text) {
    if (const Ref<rml::Element> field = inputField()) {
        field->SetValue(std::string(text));
        // Whoever follows the input hears of it as of typing.
        field->DispatchEvent("change", {{"value", field->GetValue()}});
    }
}

void ChatScene::appendText(std::string_view text) {
    // Goes through setText so that listeners get one change event with the whole text.
    if (const Ref<rml::Element> field = inputField())
        setText(field->GetValue() + std::string(text));
}

std::string ChatScene::getText() const {
    const Ref<rml::Element> field = inputField();
    return field ? field->GetValue() : std::string();
}

void ChatScene::sendFromInput() {
    const std::string text = getText();
    if (text.empty())
        return;
    // The active room stays the last one entered while a tab without a room shows, so a line sent from such a tab
    // would reach the players of another room than the one the player is looking at.
    if (!tabHasRoom())
        return;
    ChatController& chat = ChatController::GetInstance();
    // The checks run from the connection to the room to the player, and the first that fails names
    // the reason. None of them clears the field, so the line can be sent again.
    if (!chat.isChatConnected()) {
        CommonPopups::Error({.title = "error_title", .description = chat::kNotConnectedText});
        return;
    }
    // A room that is not found passes this check and is left to the ones below.
    if (const ChatRoom* room = chat.getRoomByJid(chat.currentRoomJid()); room && room->isSilenced) {
        CommonPopups::Error({.title = "error_title", .description = "chat_room_silenced"});
        return;
    }
    if (!chat.hasEnteredCurrentRoom()) {
        CommonPopups::Error({.title = "error_title", .description = "chat_room_not_joined"});
        return;
    }
    // A ruler who still bears the name that the game gave them chooses one first; the line stays in the input.
    if (const Ref<Empire> empire = Empire::current(); empire && !UlvChatUtils::IsValidPlayerName(empire->getName())) {
        UlvChatUtils::CreateValidName({});
        return;
    }
    // Where the province caps its chat, a young empire reads the kingdom's room without speaking in it.
    if (const ChatRoom* room = chat.getRoomByJid(chat.currentRoomJid());
        room && room->roomType == ChatConstants::CHAT_ROOM_TYPE_GAME && UlvChatUtils::IsProvinceChatCapped()) {
        CommonPopups::Error({.title = "error_title", .description = "chat_province_capped"});
        return;
    }
    // Cleared only when sendMsg reports success; a line that fails stays in the field.
    if (chat.sendMsg(text, false, false, true))
        setText("");
}

Ref<rml::Document> ChatScene::loadFloatingDocument(std::string_view name, Value params) {
    const Ref<rml::Document> document = loadDocument(name, std::move(params));
    if (document) {
        document->Show();
        // Entries whose document is gone are dropped before adding, which keeps the list from
        // growing with each overlay opened.
        std::erase_if(_floating, [](const Weak<rml::Document>& floating) { return floating.expired(); });
        _floating.emplace_back(document);
    }
    return document;
}

void ChatScene::closeNavScene() {
    for (const Weak<rml::Document>& weak : _floating)
        if (const Ref<rml::Document> floating = weak.lock(); floating && !floating->IsUnloaded())
            floating->Close();
    _floating.clear();
    cleanupScene();
    SceneManager& manager = SceneManager::GetInstance();
    // Copied out before last_scene is cleared, and cleared before the scene changes, so the next
    // entry starts without an old record. "City" serves when none was kept.
    const std::string back = UlvChatUtils::RepairLastSceneIfNeeded(last_scene.value_or("City"));
    last_scene.reset();
    manager.setActiveScene(back);
}

void ChatScene::attachLoyaltyOverlay() {
    AllianceLoyaltyChatUtils::AttachToAllianceTab();
}

void ChatScene::refreshTabs() {
    if (!top_chat_bar)
        return;
    ChatController& chat = ChatController::GetInstance();
    for (const UlvChatUtils::Tab& tab : UlvChatUtils::GetTabList()) {
        const Ref<rml::Element> button = top_chat_bar->GetElementById("tab_" + tab.tab_name);
        if (!button)
            continue;
        button->SetClass("selected", tab.tab_name == current_tab);
        // Sums the rooms that map to this tab: two rooms with 2 and 3 show 5, and a sum of 0 hides
        // the badge.
        int badge = 0;
        for (const auto& [jid, room] : chat.rooms)
            if (UlvChatUtils::GetTabForJid(jid) == tab.tab_name)
                badge += room.extra_badge_count;
        if (const Ref<rml::Element> count = top_chat_bar->GetElementById("badge_" + tab.tab_name)) {
            count->SetClass("hide", badge == 0);
            count->SetInnerText(std::to_string(badge));
        }
    }
    const Ref<rml::Element> group =
        top_chat_bar->GetElementById("tab_" + std::string(UlvChatUtils::AllianceGroupChatRoomName));
    // The loop above visits listed tabs only, so it could not hide the button of a tab missing
    // from the list. This one is looked up by name and hidden or shown by whether the list has it.
    if (group) {
        bool listed = false;
        for (const UlvChatUtils::Tab& tab : UlvChatUtils::GetTabList())
            listed = listed || tab.tab_name == UlvChatUtils::AllianceGroupChatRoomName;
        group->SetClass("hide", !listed);
    }
}

} // namespace veldrane
