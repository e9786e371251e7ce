/*
 * Shares a mail report with the alliance chat in two steps. ShareReportNetRequest has the server
 * make a shared copy and passes the answer to its callback; sharedReportText turns such an answer
 * into the text that ReturnAndPostToChat takes.
 */
#include "game/social/mail/ShareMailUtils.h"

#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/Empire.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>

namespace veldrane::ShareMailUtils {

namespace {

void errorPopup(std::string_view description) {
    CommonPopups::Error({.title = "error_title", .description = description});
}

void hideShareButton(const Ref<rml::Document>& document) {
    if (const Ref<rml::Element> button = document ? document->GetElementById("share_button") : nullptr)
        button->AddClass("hide");
}

std::string defaultName() {
    return fmt::format("{}{}", GlobalsVariant::kEmpireNamePrefix, NetSession::GetCurrent().getUserId());
}

} // namespace

// The callback runs only if a request is sent, so a caller hears nothing from it after a refusal.
// A bad id or a missing permission also hides the share button, while the name check below leaves
// it in place.
void ShareReportNetRequest(const Ref<rml::Document>& document, const Value& messageId, bool userCanShare,
                           std::function<void(const Value&)> callback) {
    if (!messageId.isNumber()) {
        errorPopup("unable_to_post_msg");
        return hideShareButton(document);
    }
    if (!userCanShare) {
        errorPopup("unable_to_share_report");
        return hideShareButton(document);
    }
    const Ref<Empire> empire = Empire::current();
    // A name that is still the prefix followed by the user id, such as the prefix and 42 for user
    // 42, stops the sharing. Without a current empire this check is skipped.
    if (empire && empire->getName() == defaultName())
        return UlvChatUtils::CreateValidName({});
    NetRequest request{.controller = "email",
                       .action = "generate_shared_report",
                       .params = {{"message_idx", messageId}},
                       .callback = std::move(callback)};
    if (document)
        request._owner = RequestOwner(document);
    NetController::GetInstance().netRequest(std::move(request));
}

std::string sharedReportText(const Value& answer, std::string_view title) {
    return UlvChatUtils::SharedReportBody(answer["report_id"_k].integer64(), title);
}

void ReturnAndPostToChat(std::string_view text) {
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    if (!scene) {
        // Without a chat to go to, the player hears why nothing was posted.
        return errorPopup("chat_not_connected");
    }
    // The scene was looked up before this point, so a report stays open when there is no chat to
    // go to. The refusals below come after the report has been left.
    closeNavStack();
    scene->loadCurrentTab();
    scene->selectTab(UlvChatUtils::AllianceChatRoomName, true);
    ChatController& chat = ChatController::GetInstance();
    if (!chat.isChatConnected())
        return errorPopup("chat_not_connected");
    // Selecting the tab does not prove that the alliance room is current. Comparing the two ids
    // keeps the report from being posted into some other room.
    if (chat.currentRoomJid().empty() || chat.currentRoomJid() != chat.allianceTabJid())
        return errorPopup("unable_to_post_msg");
    const ChatRoom* room = chat.getRoomByJid(chat.currentRoomJid());
    if (!room || !chat.hasEnteredCurrentRoom() || room->isSilenced)
        return errorPopup("unable_to_post_msg");
    chat.sendMsg(text, false, false);
}

} // namespace veldrane::ShareMailUtils
