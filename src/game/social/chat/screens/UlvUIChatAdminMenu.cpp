/*
 * Builds and runs the menu that opens on one chat message. Open looks the message up, copies what
 * the menu needs from it, lets a row of add methods each decide whether its option applies, and
 * then draws the collected options as buttons. A click finds its option by index in adminButtons
 * and runs the action, which may close the document, ask for confirmation or send a request.
 * Messages are looked up again by room and id when needed instead of being kept by pointer.
 * Closing the document empties the option list.
 */
#include "game/social/chat/screens/UlvUIChatAdminMenu.h"

#include "base/Json.h"
#include "framework/chat/ChatRoom.h"
#include "framework/core/format/URLUtils.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/city/Empire.h"
#include "game/diagnostics/BIClientController.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/links/MessageLink.h"
#include "game/social/mail/MailData.h"
#include "game/world/WorldCoordinates.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

namespace veldrane {

namespace {

using BI = BIClientController;

constexpr std::string_view kOptionsId = "options";

void allianceEvent(BI::AllianceAction action, std::int64_t allianceId) {
    BI::SendAlliancePopupEvent(BI::kAlliancePopupChat, action, 0, allianceId);
}

std::int64_t ownAllianceId() {
    return AllianceController::GetInstance().getAllianceId();
}

void errorModal(std::string_view description) {
    Popup::LoadModal("error_popup.rml", {{"title", "error_title"}, {"description", std::string(description)}});
}

} // namespace

Ref<UlvUIChatAdminMenu> UlvUIChatAdminMenu::Open(ChatRMLInterface& rmlInterface, const std::string& senderName,
                                                 const std::string& messageId) {
    // Nothing is loaded until the room and the message are both found, so a message that has gone
    // yields an empty reference and no popup.
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(rmlInterface.roomJid);
    const chat::ChatMessage* message = room ? room->getMsgById(messageId) : nullptr;
    if (!message)
        return {};
    const Ref<rml::Document> document = Popup::LoadModal(kDocument);
    if (!document)
        return {};
    const Ref<UlvUIChatAdminMenu> menu = make<UlvUIChatAdminMenu>(document);
    // The order matters from here on. setUserInfo looks up the room by roomJid, the add methods
    // read the flags and the user info, and render draws only what they have collected.
    menu->roomJid = rmlInterface.roomJid;
    menu->isSelfSelected = message->own;
    menu->memberNick = message->nick;
    const std::string resource = ChatController::GetInstance().resourceOf(*message);
    menu->isSystem = UlvChatUtils::IsSystem(messageId, resource);
    // The test for an empty name keeps a sender without a name from matching a chatbot name that
    // is itself empty.
    menu->isChatbot = !senderName.empty() && senderName == ChatController::GetInstance().allianceChatbotName;
    menu->setUserInfo(senderName, resource, messageId, message->body);
    menu->createRootOptionButtons();
    // Most actions hold a strong reference to the menu that stores them, which is a cycle. The
    // unload listener added next breaks it by clearing the options; without that the menu would
    // never be freed.
    menu->render();
    // The document keeps its menu for as long as it is open.
    document->AddUnloadListener([menu] { menu->adminButtons.clear(); }).keep();
    return menu;
}

UlvUIChatAdminMenu::UlvUIChatAdminMenu(Ref<rml::Document> menuDocument) : document(std::move(menuDocument)) {}

// Needs roomJid to be set already. The report id is kept only if there is text and the room is the
// alliance's; its presence later removes the copy and translate options and adds the one that
// opens the report.
void UlvUIChatAdminMenu::setUserInfo(const std::string& name, const std::string& member, const std::string& messageId,
                                     const std::optional<std::string>& text) {
    memberName = name;
    memberResource = member;
    msgID = messageId;
    messageText = text;
    // A shared report opens only from the alliance's room, so only there is it offered.
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    const bool inAllianceRoom = room && room->roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE;
    report_id = text && inAllianceRoom ? UlvChatUtils::ProcessMsgForCustomFormat(*text).report_id : std::nullopt;
}

// Decides whether the sender's profile can be offered, and the alliance option depends on it too.
// With the feature off the answer is always yes. With it on, the isolation id in the sender's
// resource must equal that of the current empire: 12 against 12 passes, 12 against 13 does not,
// and a missing id or no empire means no.
bool UlvUIChatAdminMenu::shouldAddViewPlayerButton() const {
    if (!GameFeatureProvince::isActive("CrossIsoChatFeature"))
        return true;
    const std::optional<std::string> isolation =
        UlvChatUtils::GetPartFromResource(memberResource, UlvChatConstants::CHAT_RESOURCE_ISOLATION_ID);
    const Ref<Empire> empire = Empire::current();
    return isolation && empire && Value(*isolation).number(-1) == empire->isolation_id();
}

void UlvUIChatAdminMenu::viewMemberProfile() {
    // The isolation part of the resource goes along with the name, so the profile is asked for by
    // both.
    UlvChatUtils::viewProfile(memberName, Value(UlvChatUtils::GetPartFromResource(
                                              memberResource, UlvChatConstants::CHAT_RESOURCE_ISOLATION_ID)));
    hide();
}

// For texts that render passes through localize. A text to be shown unchanged must be pushed
// directly with asWritten set, as addLinkButtons does.
void UlvUIChatAdminMenu::addAdminButton(std::string text, std::function<void()> onClick, std::string icon) {
    adminButtons.push_back({std::move(text), std::move(onClick), std::move(icon)});
}

void UlvUIChatAdminMenu::hide() {
    if (document)
        document->Close();
}

// The order of these calls is the order of the buttons on screen. The list is emptied first, so
// building it again does not double the options.
void UlvUIChatAdminMenu::createRootOptionButtons() {
    adminButtons.clear();
    addShowAllianceButton();
    addCoordinationButton();
    addLinkButtons();
    // A shared report's special form cannot be copied.
    if (!report_id)
        addCopyButton();
    addReportButton();
    addTranslationButtons();
    // On the player's own shared report the whole player group is left out; on their own ordinary
    // message it still runs, but offers no more than the profile.
    if (!(report_id && isSelfSelected))
        addShowPlayerOptionButton();
    addShowAdminButton();
    addSharedReportButton();
}

void UlvUIChatAdminMenu::addShowAllianceButton() {
    if (isSystem || isChatbot || !shouldAddViewPlayerButton())
        return;
    const std::optional<std::string> tag =
        UlvChatUtils::GetPartFromResource(memberResource, UlvChatConstants::CHAT_RESOURCE_ALLIANCE);
    // A tag of "0" means no alliance, just like an empty or absent one.
    const bool senderHasAlliance = tag && !tag->empty() && *tag != "0";
    AllianceController& alliances = AllianceController::GetInstance();
    const bool playerHasAlliance = alliances.hasAlliance();
    const Ref<UlvUIChatAdminMenu> self(this);
    // An option appears only when exactly one side has an alliance. A sender with a tag and a
    // player without an alliance gives the join option; the reverse gives the invitation, subject
    // to the player's rank. If both or neither have one, nothing is added.
    if (senderHasAlliance && !playerHasAlliance) {
        addAdminButton(
            "btn_join_alliance", [self, tag = *tag] { self->joinOrApplyAllianceByTag(tag); }, "alliance_icon.png");
    } else if (!senderHasAlliance && playerHasAlliance &&
               alliances.getMemberRank() > AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_MANAGE_INVITES)) {
        // The name carried in the resource is preferred, and the sender's name stands in when the
        // resource has none.
        const std::string name =
            UlvChatUtils::GetPartFromResource(memberResource, ChatConstants::CHAT_RESOURCE_NAME).value_or(memberName);
        addAdminButton(
            "btn_invite_alliance", [self, name] { self->invitePlayerToAlliance(name); }, "alliance_icon.png");
    }
}

void UlvUIChatAdminMenu::addCoordinationButton() {
    if (!messageText)
        return;
    const std::optional<WorldUtils::TextCoordinates> found = WorldUtils::GetCoordinationFromText(*messageText);
    // At least two coordinate parts must have been found in the text; a single number is not taken
    // for a place.
    if (!found || found->parts < 2)
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    addAdminButton(
        localize("coordinate_kxy", {{"coord_k", found->k}, {"coord_x", found->x}, {"coord_y", found->y}}),
        [self, k = found->k, x = found->x, y = found->y] { self->gotoLocation(k, x, y); }, "search_map_icon.png");
}

void UlvUIChatAdminMenu::addLinkButtons() {
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    // Looked up anew, since the menu keeps only the id. If the message has left the room, it
    // simply offers no links.
    const chat::ChatMessage* message = room ? room->getMsgById(msgID) : nullptr;
    if (!message)
        return;
    // One option per link found. The action captures the link's callback and id by value and not
    // the menu, so nothing here closes the menu after a click; that is left to the callback.
    for (const MessageLink::Link& link : MessageLink::GetMessageLinks(message->body))
        adminButtons.push_back({.text = link.shown_title,
                                .action = [callback = link.callback, id = link.id] { callback(id); },
                                .icon = link.btn_icon.value_or(""),
                                .asWritten = true});
}

void UlvUIChatAdminMenu::addCopyButton() {
    if (!messageText)
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    addAdminButton(
        "chatadmin_copy",
        [self, text = *messageText] {
            gfx::Window::GetInstance().setClipboardText(text);
            self->hide();
        },
        "chat_admins_copy_icon.png");
}

void UlvUIChatAdminMenu::addReportButton() {
    if (isSystem || isChatbot || isSelfSelected)
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    addAdminButton(
        "chatadmin_report",
        [self] {
            self->hide();
            // The room and message id are copied into the confirmation, which therefore does not
            // need the menu that was just closed.
            CommonPopups::Confirm({.title = "chatadmin_report",
                                   .content = {"chatadmin_report_confirm", {{"name", self->memberName}}},
                                   .ok_func = [room = self->roomJid, id = self->msgID] {
                                       ChatController::GetInstance().reportMessage(room, id);
                                   }});
        },
        "chat_report_icon.png");
}

void UlvUIChatAdminMenu::addTranslationButtons() {
    // Chatbot messages are not excluded here, unlike in most of the other options, so they can be
    // translated.
    if (isSystem || isSelfSelected || report_id)
        return;
    ChatController& chat = ChatController::GetInstance();
    const ChatRoom* room = chat.getRoomByJid(roomJid);
    const chat::ChatMessage* message = room ? room->getMsgById(msgID) : nullptr;
    if (!message || message->body.empty())
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    // A message without a translation gets the option to request one. Otherwise the option
    // switches between the two texts.
    if (!chat.isMessageTranslated(*message)) {
        addAdminButton(
            "chatadmin_translate",
            [self] {
                self->hide();
                ChatController::GetInstance().translateMessage(self->roomJid, self->msgID);
            },
            "chat_translate_icon_button.png");
        return;
    }
    // The label names the text that a click will bring up, not the one on show. With no recorded
    // state the translation is taken to be showing, so the option offers the original.
    const bool original = room->isShowingOriginal(msgID).value_or(false);
    addAdminButton(
        original ? "chatadmin_show_translation" : "chatadmin_show_original",
        [self] {
            self->hide();
            ChatController::GetInstance().toggleOriginal(self->roomJid, self->msgID);
        },
        "chat_translate_icon_button.png");
}

void UlvUIChatAdminMenu::addShowAdminButton() {
    if (isSystem || isChatbot || isSelfSelected || memberNick.empty())
        return;
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    // The player must be a moderator of this room, as told by the chat source's own role and not
    // by alliance rank.
    if (!room || !room->source || room->source->role() != chat::Role::Moderator)
        return;
    // Only someone still in the room can be silenced there.
    const auto occupant = room->source->occupants().find(memberNick);
    // Moderators are never offered as targets.
    if (occupant == room->source->occupants().end() || occupant->second.role == chat::Role::Moderator)
        return;
    // The Visitor role is how a silenced member is recognised. The value is captured when the menu
    // is built, so the label, the request and the toast agree: for a visitor, silenced is true and
    // the call passes false to lift it.
    const bool silenced = occupant->second.role == chat::Role::Visitor;
    const Ref<UlvUIChatAdminMenu> self(this);
    addAdminButton(
        silenced ? "chatadmin_unsilence" : "chatadmin_silence",
        [self, silenced] {
            self->hide();
            // The toast appears only if the call reports success; otherwise the menu just closes.
            if (ChatController::GetInstance().silence(self->roomJid, self->memberNick, !silenced))
                Toasts::pushToast(
                    silenced ? "chatadmin_unsilence" : "chatadmin_silence",
                    localize(silenced ? "chatadmin_unsilenced" : "chatadmin_silenced", {{"name", self->memberName}}));
        },
        "chat_admins_icon.png");
}

void UlvUIChatAdminMenu::addShowPlayerOptionButton() {
    if (isSystem || isChatbot)
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    if (shouldAddViewPlayerButton())
        addAdminButton("chatadmin_viewprofile", [self] { self->viewMemberProfile(); }, "profile_icon.png");
    // On the player's own line the profile is their own; nobody writes to or blocks themselves.
    if (isSelfSelected)
        return;
    addAdminButton(
        "chatadmin_mail",
        [self] {
            self->hide();
            UlvChatUtils::launchMailCompose(self->memberName);
        },
        "mail_icon.png");
    addAdminButton(
        "chatadmin_block",
        [self] {
            // The name is copied so that both the question and its confirmation work without the
            // menu.
            const std::string name = self->memberName;
            self->hide();
            CommonPopups::Confirm({.title = "chatadmin_block",
                                   .content = {"chatadmin_block_confirm", {{"name", name}}},
                                   .ok_func = [name] { ChatController::GetInstance().addBlockedUser(name, [] {}); }});
        },
        "block_icon.png");
}

void UlvUIChatAdminMenu::addSharedReportButton() {
    if (!report_id)
        return;
    const Ref<UlvUIChatAdminMenu> self(this);
    addAdminButton("chatadmin_viewreport", [self] { self->viewSharedCombatReport(); }, "empire_burning.png");
}

// Fetches the report and opens the document that suits its type. The menu is not closed here, in
// contrast to the other options that send a request.
void UlvUIChatAdminMenu::viewSharedCombatReport() {
    if (!report_id) {
        errorModal("bad_report_id");
        return;
    }
    ChatController& chat = ChatController::GetInstance();
    // Checked at the click as well as when the option was built, because the player may have
    // changed rooms or left the alliance while the menu was open.
    if (chat.currentRoomJid() != chat.allianceTabJid() || !AllianceController::GetInstance().hasAlliance()) {
        errorModal("bad_alliance");
        return;
    }
    NetRequest request{
        .controller = "email",
        .action = "get_alliance_shared_report_data",
        .params = {{"report_id", *report_id}},
        .callback =
            [](const Value& reply) {
                // The report arrives as JSON text inside the reply, so it has to be decoded
                // separately. Text that does not decode to a table is treated like an unknown
                // report.
                const std::optional<Value> data = json::decode(reply["attachment_content"_k].text());
                if (!data || !data->isTable()) {
                    errorModal("bad_report_id");
                    return;
                }
                Value report = *data;
                // The owner's id stands beside the report in the reply, so it is added to the copy
                // before the document receives it.
                report.set("report_owner", reply["user_id"_k]);
                const Value type = reply["attachment_content_id"_k];
                // A report type without a document of its own ends here with no message.
                const std::optional<std::string> name = MailData::getReportDocumentForReportType(type);
                if (!name)
                    return;
                UlvChatUtils::PushChatDocument(*name,
                                               {{"from_shared_report", true}, {"data", report}, {"report_type", type}});
            },
    };
    // A report that the server does not have, or no longer shares, is one the player cannot open.
    request._onError = [](const NetError&) { errorModal("bad_report_id"); };
    request._silent = true;
    // Ties the request to the menu's document, which stays open while the answer is awaited. The
    // join and invite requests set no owner because they close the menu straight away.
    request._owner = RequestOwner(document);
    NetController::GetInstance().netRequest(std::move(request));
}

void UlvUIChatAdminMenu::gotoLocation(int k, int x, int y) {
    WorldUtils::moveToLocation(k, x, y);
    hide();
}

// The tag comes from the sender's chat resource in URL-encoded form and is decoded before it is
// sent.
void UlvUIChatAdminMenu::joinOrApplyAllianceByTag(const std::string& tag) {
    NetRequest request{.controller = "alliance",
                       .action = "join_or_apply_alliance_by_tag",
                       .params = {{"alliance_tag", URLUtils::decode(tag)}},
                       .callback = responseJoinOrApplyAllianceByTag,
                       ._onError = [](const NetError&) { allianceEvent(BI::kAllianceActionJoinError, 0); }};
    // The menu closes at once, so the answer must not hang on it.
    NetController::GetInstance().netRequest(std::move(request));
    hide();
}

void UlvUIChatAdminMenu::responseJoinOrApplyAllianceByTag(const Value& reply) {
    if (!reply.isTable())
        return;
    // A reply can arrive normally and still carry an error, so this records the same event as a
    // failed request.
    if (reply["error"_k].isPresent()) {
        allianceEvent(BI::kAllianceActionJoinError, 0);
        return;
    }
    const Value applied = reply["applied"_k];
    // Applied equal to 1 together with a name means an application was sent: the player sees the
    // popup and the apply event is recorded.
    if (applied.number() == 1 && reply["name"_k].isPresent()) {
        Popup::LoadModal("alliance_btnone_popup.rml", {{"title", localize("popup_title_success")},
                                                       {"content", localize("alliancemanageinvites_sent_description",
                                                                            {{"name", reply["name"_k]}})}});
        allianceEvent(BI::kAllianceActionApply, reply["alliance_id"_k].integer64());
        return;
    }
    // Reached when no application was confirmed above. A reply without applied counts as having
    // joined and is recorded as such; a reply with applied 1 but no name records nothing.
    if (!applied.truthy() && !(applied.isNumber() && applied.number() != 0))
        allianceEvent(BI::kAllianceActionJoin, reply["alliance_id"_k].integer64());
}

// Works like the join request: the callback and the error handler do not refer to the menu, so
// they can run after it has closed.
void UlvUIChatAdminMenu::invitePlayerToAlliance(const std::string& name) {
    NetRequest request{
        .controller = "alliance",
        .action = "invite",
        .params = {{"name", name}},
        .callback = responseInvitePlayerToAlliance,
        ._onError = [](const NetError&) { allianceEvent(BI::kAllianceActionInviteError, ownAllianceId()); }};
    // The menu closes at once, so the answer must not hang on it.
    NetController::GetInstance().netRequest(std::move(request));
    hide();
}

void UlvUIChatAdminMenu::responseInvitePlayerToAlliance(const Value& reply) {
    // The popup takes the name from the reply, not the one that was sent.
    Popup::LoadModal("alliance_btnone_popup.rml",
                     {{"title", localize("popup_title_success")},
                      {"content", localize("profilemanagepopup_desc", {{"player_name", reply["name"_k]}})}});
    allianceEvent(BI::kAllianceActionInvite, ownAllianceId());
}

// Can be called again after the options change, because the old buttons are removed first. Each
// button's index in adminButtons is both part of its element id and the key its click uses, so the
// list must not be reordered without drawing it again.
void UlvUIChatAdminMenu::render() {
    const Ref<rml::Element> list = document ? document->GetElementById(kOptionsId) : nullptr;
    if (!list)
        return;
    list->RemoveAllChildren();
    for (std::size_t i = 0; i < adminButtons.size(); ++i) {
        const Option& option = adminButtons[i];
        const Ref<rml::Element> button = list->AppendChildFromRML(
            markup("<div class='button menu_option' id='option_{}'><img class='option_icon' src='{}'/>"
                   "<span class='option_text'><val>{}</val></span></div>",
                   i, option.icon, option.asWritten ? option.text : localize(option.text)),
            true);
        if (!button)
            continue;
        // The listener holds the menu weakly, so a button does not keep it alive. The lock and the
        // index check cover a click that comes after the menu has gone or its options were
        // cleared.
        const Weak<UlvUIChatAdminMenu> self(this);
        button
            ->AddEventListener("click",
                               [self, i](rml::Event&) {
                                   const Ref<UlvUIChatAdminMenu> menu = self.lock();
                                   if (menu && i < menu->adminButtons.size()) {
                                       // Copied before the call because the action may close the
                                       // document, and unloading clears adminButtons. Calling the
                                       // stored function directly could destroy it, along with its
                                       // captures, while it is still running.
                                       const std::function<void()> action = menu->adminButtons[i].action;
                                       action();
                                   }
                               })
            .keep();
    }
}

} // namespace veldrane
