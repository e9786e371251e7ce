/*
 * Runs the game's side of the chat: joins the rooms that the game server names, reports their
 * changes through notifications, and sends, blocks, translates and reports messages. A new
 * connection reaches onStateChanged, which connects the game's observers, matches the rooms with
 * syncRooms and requests the player's details; the answer goes to setResource, which may name
 * other rooms and match them again. addRoom gives each room's signals handlers that hold its jid
 * instead of a pointer, as the room can go at any time. Work that needs the rooms waits in
 * requestQueue until each one is joined.
 */
#include "game/social/chat/ChatController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/chat/ChatConnection.h"
#include "framework/chat/ChatRoom.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/app/flow/GameFlowController.h"
#include "game/city/CityConstants.h"
#include "game/city/Empire.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/social/chat/SenderDetails.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <algorithm>

namespace veldrane {

namespace {

chat::ChatClient& client() {
    return chat::ChatConnection::GetInstance().client();
}

/// The room kinds that the game server names, and the room type of each.
constexpr std::pair<std::string_view, std::string_view> kRoomKinds[] = {
    {"kingdom", ChatConstants::CHAT_ROOM_TYPE_GAME},
    {"alliance", ChatConstants::CHAT_ROOM_TYPE_ALLIANCE},
    {"alliance_group", ChatConstants::CHAT_ROOM_TYPE_ALLIANCE_GROUP},
};

// Outlives every call, so welcomeMessageOf can return a reference to it for a room without a
// stored message.
const std::string kNoWelcome;

/// Why the player's message did not go, for the player.
std::string_view notSentText(std::string_view error) {
    // An error not named here, an empty one included, ends in chat_error_not_sent.
    if (error == "too-fast")
        return "chat_error_too_fast";
    if (error == "too-long")
        return "chat_error_too_long";
    return "chat_error_not_sent";
}

} // namespace

// Has three answers: no value when the message has no translation, false while the translation
// shows, true while the original does.
std::optional<bool> ChatRoom::isShowingOriginal(std::string_view id) const {
    const auto found = showingOriginal.find(id);
    return found == showingOriginal.end() ? std::nullopt : std::optional<bool>(found->second);
}

std::string ChatRoom::getOriginal(std::string_view id) const {
    const auto found = originals.find(id);
    return found == originals.end() ? std::string() : found->second;
}

// The message belongs to the room's source, so the pointer must not be kept; it is null when the
// room has no source.
const chat::ChatMessage* ChatRoom::getMsgById(std::string_view id) const {
    return source ? source->message(id) : nullptr;
}

void ChatController::init() {
    chat::ChatClient& chat = client();
    _clientConnections.push_back(
        chat.stateChanged.connect(guard([this](chat::ChatState state) { onStateChanged(state); })));
    _clientConnections.push_back(chat.blocksChanged.connect(
        guard([] { ZRNotificationCenter::GetInstance().post(kBlocksChangedNotification, Value::map()); })));
    // The connection may have come up before the signal was connected, and that change would
    // otherwise be missed.
    if (chat.isConnected())
        onStateChanged(chat::ChatState::Connected);
}

// The observers sit in the notification center and their handlers use this object, so they are cut
// off before it goes.
ChatController::~ChatController() {
    for (Connection& connection : _observers)
        connection.disconnect();
}

Connection ChatController::onChat(Callback listener) {
    return chat_listeners.connect(std::move(listener));
}

// The returned id is what unqueueRequest needs to take the callback back before it runs.
int ChatController::queueRequest(Callback callback) {
    requestQueue.push_back({++_lastRequestId, std::move(callback)});
    return _lastRequestId;
}

bool ChatController::unqueueRequest(int id) {
    for (auto entry = requestQueue.begin(); entry != requestQueue.end(); ++entry)
        if (entry->first == id) {
            // Erasing invalidates the iterator, so the method returns at once instead of looping
            // on.
            requestQueue.erase(entry);
            return true;
        }
    return false;
}

void ChatController::runRequestQueue() {
    // Goes through a copy, since a callback can queue or unqueue requests and so change the list
    // under the loop.
    const auto queued = requestQueue;
    for (const auto& [id, callback] : queued)
        callback();
}

bool ChatController::isChatConnected() const {
    // Existing() is asked first, so that client() is reached only when there is a connection
    // object.
    return chat::ChatConnection::Existing() && client().isConnected();
}

const ChatRoom* ChatController::getRoomByJid(std::string_view jid) const {
    const auto found = rooms.find(jid);
    return found == rooms.end() ? nullptr : &found->second;
}

ChatRoom* ChatController::getRoomByJid(std::string_view jid) {
    const auto found = rooms.find(jid);
    return found == rooms.end() ? nullptr : &found->second;
}

// Being the current room is not enough: the jid may belong to a room that is still joining, or to
// one that roomLeft has taken out of the map.
bool ChatController::hasEnteredCurrentRoom() const {
    const ChatRoom* room = getRoomByJid(_currentRoomJid);
    return room && room->source && room->source->isJoined();
}

// True while the server names a room of this type that the player has not joined, even if the room
// has no entry yet. The jid is found as in syncRooms, so the two must agree. A type outside
// kRoomKinds, such as the custom one, gives false.
bool ChatController::awaitsRoom(std::string_view roomType) const {
    if (!chat::ChatConnection::Existing())
        return false;
    for (const auto& [kind, type] : kRoomKinds) {
        if (type != roomType)
            continue;
        const auto named = _namedRooms.find(kind);
        const std::string jid =
            named != _namedRooms.end() ? named->second : chat::ChatConnection::GetInstance().roomJid(kind);
        const ChatRoom* room = getRoomByJid(jid);
        return !jid.empty() && !(room && room->source && room->source->isJoined());
    }
    return false;
}

// An unknown jid leaves the current room as it was.
bool ChatController::setActiveRoom(std::string_view jid) {
    if (!getRoomByJid(jid))
        return false;
    _currentRoomJid = std::string(jid);
    return true;
}

// The alliance's room comes first, then the group's, then the kingdom's. If no tab has a room, the
// current jid becomes empty, and the next roomJoined chooses again.
void ChatController::setActiveRoomToDefault() {
    // The last tab that the player used is not restored.
    if (!_allianceTabJid.empty())
        _currentRoomJid = _allianceTabJid;
    else if (!_allianceGroupTabJid.empty())
        _currentRoomJid = _allianceGroupTabJid;
    else
        _currentRoomJid = _baseTabJid;
}

// Tabs without a room share a single empty string in the set, so a caller must expect that entry.
std::set<std::string> ChatController::getJidTabsTable() const {
    return {_baseTabJid, _customTabJid, _allianceTabJid, _allianceGroupTabJid};
}

// Lists only tabs whose room is in the map, in a fixed order: kingdom, alliance, alliance group.
// The custom tab is left out.
std::vector<std::string> ChatController::getDefaultRooms() const {
    std::vector<std::string> defaults;
    if (getRoomByJid(_baseTabJid))
        defaults.push_back(_baseTabJid);
    if (getRoomByJid(_allianceTabJid))
        defaults.push_back(_allianceTabJid);
    if (getRoomByJid(_allianceGroupTabJid))
        defaults.push_back(_allianceGroupTabJid);
    return defaults;
}

std::optional<std::string> ChatController::GetTabNameForRoomType(std::string_view roomType) {
    if (roomType == ChatConstants::CHAT_ROOM_TYPE_GAME)
        return std::string(UlvChatUtils::BaseChatRoomName);
    if (roomType == ChatConstants::CHAT_ROOM_TYPE_CUSTOM)
        return std::string(UlvChatUtils::CustomChatRoomName);
    if (roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE)
        return std::string(UlvChatUtils::AllianceChatRoomName);
    if (roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE_GROUP)
        return std::string(UlvChatUtils::AllianceGroupChatRoomName);
    return std::nullopt;
}

// Gives the address of the member itself, so that roomJoined can fill the tab and roomLeft or
// dropRoom can empty it. Null means that the type has no tab.
std::string* ChatController::tabJidOf(std::string_view roomType) {
    const std::optional<std::string> tab = GetTabNameForRoomType(roomType);
    if (!tab)
        return nullptr;
    if (*tab == UlvChatUtils::AllianceChatRoomName)
        return &_allianceTabJid;
    if (*tab == UlvChatUtils::AllianceGroupChatRoomName)
        return &_allianceGroupTabJid;
    if (*tab == UlvChatUtils::CustomChatRoomName)
        return &_customTabJid;
    return &_baseTabJid;
}

// The level limit is inclusive, and both conditions must hold: a locked home province and a low
// level. Without an empire or a known home province, nothing is restricted.
bool ChatController::isSendRestricted() {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return false;
    const Ref<Province> home = Province::getProvinceInfo(empire->home_province_id());
    return home && home->status() == kProvinceStatusLocked && Empire::getLevel() <= CHAT_RESTRICTION_LEVEL;
}

bool ChatController::sendMsg(std::string_view msg, bool dont_send, bool block_non_kingdom_chat, bool from_chat_input) {
    // Turns into dont_send instead of returning, because the chat listeners below still have to
    // hear of input that will not be sent.
    if (isSendRestricted())
        dont_send = true;
    if (from_chat_input)
        chat_listeners.emit();
    if (dont_send || msg.empty() || !isChatConnected())
        return false;
    const ChatRoom* room = getRoomByJid(_currentRoomJid);
    if (!room || !hasEnteredCurrentRoom() || room->isSilenced)
        return false;
    // The current room decides, not the text: with the flag set, a message from the alliance tab
    // is refused and one from the kingdom tab goes out.
    if (block_non_kingdom_chat && room->roomType != ChatConstants::CHAT_ROOM_TYPE_GAME)
        return false;
    return client().sendToRoom(_currentRoomJid, std::string(msg)).has_value();
}

// The sender's chat address is known only if resourceOf has read a message of theirs. Without it,
// or while the chat is offline, only the game server's block is requested.
void ChatController::addBlockedUser(const std::string& name, Callback on_done) {
    // The chat hides the sender's messages on every device; the game server blocks their mail as well.
    if (const std::string jid = jidOfName(name); !jid.empty() && isChatConnected())
        client().block(jid);
    NetController::GetInstance().netRequest({
        .controller = "block",
        .action = "block_user",
        .params = {{"blocked_empire_name", name}, {"silence_type", "all"}},
        .callback =
            [on_done = std::move(on_done)](const Value& answer) {
                // on_done runs only after an answer without a failure, so a caller cannot count on
                // being called back.
                if (!answer["failure"_k] && on_done)
                    on_done();
            },
    });
}

// Calls back at once for a new user or on an open connection. Otherwise the callback waits in the
// queue until the rooms are joined.
void ChatController::requestBlockedUsers(Callback onRequestDone) {
    if (GameFlowController::GetInstance().isNewUser) {
        if (onRequestDone)
            onRequestDone();
        return;
    }
    // The chat server keeps the blocks and hands them over on each connection.
    if (isChatConnected()) {
        if (onRequestDone)
            onRequestDone();
        return;
    }
    if (onRequestDone)
        queueRequest(std::move(onRequestDone));
}

bool ChatController::isBlocked(std::string_view senderJid) const {
    return !senderJid.empty() && chat::ChatConnection::Existing() && client().isBlocked(senderJid);
}

// Finds the sender details to show for a message: the player's own, the system's, or those decoded
// from the message. As a side effect it fills the maps that jidOfName and resourceOfJid read. An
// empty result means that the details are missing or unreadable.
std::string ChatController::resourceOf(const chat::ChatMessage& message) {
    if (message.own)
        return _myResource;
    // The game's own lines carry the address of the room service itself, which no account has.
    if (const std::size_t at = message.conversation.find('@'); at != std::string::npos && !message.senderJid.empty() &&
                                                               message.senderJid == message.conversation.substr(at + 1))
        return std::string(ChatConstants::CHAT_SYSTEM_RESOURCE);
    if (message.senderDetails.empty())
        return {};
    // The raw details text is the key, so a sender's further messages with the same details are
    // not decoded again.
    if (const auto known = _resourceByDetails.find(message.senderDetails); known != _resourceByDetails.end())
        return known->second;
    const std::optional<Value> member = json::decode(message.senderDetails);
    if (!member || !member->isTable())
        return {};
    std::string resource = SenderDetails::CreateResourceForMember(*member);
    // A message without an address still gets its resource, but it adds nothing to the maps that
    // lead from or to an address.
    if (!message.senderJid.empty()) {
        _jidByName[(*member)["name"_k].text()] = message.senderJid;
        _resourceByJid[message.senderJid] = resource;
    }
    _resourceByDetails.emplace(message.senderDetails, resource);
    return resource;
}

// Returns the chat id and the server part. For "p4521@host", local is "p4521" and the result is
// "4521" and "host". Without a connection, the server part is empty.
std::vector<std::string> ChatController::getMyJidSeparated() const {
    const std::string jid = chat::ChatConnection::Existing() ? client().jid() : std::string();
    const std::size_t at = jid.find('@');
    const std::string local = jid.substr(0, at);
    // The account's name is a letter followed by the user id, which is the chat id.
    std::string id = local.size() > 1 ? local.substr(1) : std::string();
    // With no usable account name, the id comes from the details that setResource stored last.
    if (id.empty() && _userInfo["game_id"_k].isPresent())
        id = _userInfo["game_id"_k].toString();
    return {id, at == std::string::npos ? std::string() : jid.substr(at + 1)};
}

// Reads the parts back out of the player's packed resource; a part that cannot be read is left out
// instead of being set to an empty text.
Value ChatController::getChatUserMetadata() const {
    Value metadata = Value::map();
    for (const std::string_view part : SenderDetails::GetResourceParts())
        if (const std::optional<std::string> value = SenderDetails::ReadPart(_myResource, part))
            metadata.set(part, *value);
    return metadata;
}

bool ChatController::isMessageTranslated(const chat::ChatMessage& message) const {
    return translationOf(message) != nullptr;
}

// Points into the room's own map, so the result must not be kept once the room may have been
// dropped.
const ChatRoom::Translation* ChatController::translationOf(const chat::ChatMessage& message) const {
    const ChatRoom* room = getRoomByJid(message.conversation);
    if (!room)
        return nullptr;
    const auto found = room->translations.find(message.id);
    return found == room->translations.end() ? nullptr : &found->second;
}

// The request carries ids, not pointers, because the room or the message may be gone by the time
// the answer comes. Without a user, the target language is sent empty.
void ChatController::translateMessage(const std::string& roomJid, const std::string& messageId) {
    const ChatRoom* room = getRoomByJid(roomJid);
    const chat::ChatMessage* message = room ? room->getMsgById(messageId) : nullptr;
    if (!message)
        return;
    const Ref<User> user = User::current();
    NetController::GetInstance().netRequest({
        .controller = "chat",
        .action = "translate_message",
        .params = {{"text", message->body}, {"target_lang", user ? user->lang_code() : std::string()}},
        .callback = guard([this, roomJid, messageId](const Value& answer) {
            ChatRoom* found = getRoomByJid(roomJid);
            const chat::ChatMessage* original = found ? found->getMsgById(messageId) : nullptr;
            const std::string text = answer["translated_text"_k].text();
            // A late answer for a vanished message, or one without a text, changes nothing, so the
            // row keeps its original body.
            if (!original || text.empty())
                return;
            found->originals[messageId] = original->body;
            found->translations[messageId] = {text, answer["source_lang"_k].text()};
            // Makes the translation show at once; toggleOriginal then switches from this value.
            found->showingOriginal[messageId] = false;
            ZRNotificationCenter::GetInstance().post(kMessageNotification,
                                                     {{"room_jid", roomJid}, {"message_id", messageId}});
        }),
    });
}

void ChatController::toggleOriginal(const std::string& roomJid, const std::string& messageId) {
    ChatRoom* room = getRoomByJid(roomJid);
    if (!room || !room->translations.contains(messageId))
        return;
    // A missing value counts as false, so the first toggle brings the original back and the second
    // returns to the translation.
    room->showingOriginal[messageId] = !room->isShowingOriginal(messageId).value_or(false);
    ZRNotificationCenter::GetInstance().post(kMessageNotification, {{"room_jid", roomJid}, {"message_id", messageId}});
}

// Whether a shared report can be opened, or no value while the server is being asked. Each row
// that asks meanwhile is put on the waiting list, and kMessageNotification tells it when to ask
// again.
std::optional<bool> ChatController::sharedReportOpens(std::int64_t reportId, const std::string& roomJid,
                                                      const std::string& messageId) {
    if (const auto known = _sharedReports.find(reportId); known != _sharedReports.end())
        return known->second;
    auto& waiting = _reportWaiters[reportId];
    waiting.emplace_back(roomJid, messageId);
    // Only the first row on the list sends a request: three rows that show the same report cause
    // one, and all three are notified by its answer.
    if (waiting.size() > 1)
        return std::nullopt;
    // The answer is stored before the rows are notified, so a row that asks again from its handler
    // finds it and sends nothing.
    const auto settle = guard([this, reportId](bool opens, const std::string& outcome) {
        _sharedReports[reportId] = opens;
        _sharedReportOutcomes[reportId] = outcome;
        // The list is taken out of the map before the loop, so a handler that reaches the map
        // cannot change the list being walked.
        for (const auto& [room, message] : std::exchange(_reportWaiters[reportId], {}))
            ZRNotificationCenter::GetInstance().post(kMessageNotification,
                                                     {{"room_jid", room}, {"message_id", message}});
        _reportWaiters.erase(reportId);
    });
    // Only the server's own answer stands for the session. A request that failed on the way says nothing of the
    // report: its rows keep their plain line, and the next time they are drawn they ask again.
    const auto forget = guard([this, reportId] { _reportWaiters.erase(reportId); });
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_alliance_shared_report_data",
        .params = {{"report_id", reportId}},
        .callback =
            [settle](const Value& answer) {
                const std::optional<Value> data = json::decode(answer["attachment_content"_k].text());
                const std::string outcome =
                    data && data->isTable() ? (*data)["combat_info"_k]["status"_k].text() : std::string();
                // Only the outcomes that a battle report has are shown, those of a fight with a beast or a camp
                // among them; anything else says nothing.
                constexpr std::string_view kOutcomes[] = {"battlereport_victory",      "battlereport_glorious_victory",
                                                          "battlereport_defeat",       "battlereport_massive_defeat",
                                                          "battlereport_draw",         "battlereport_beast_slain",
                                                          "battlereport_beast_struck", "battlereport_camp_razed"};
                const bool known = std::ranges::find(kOutcomes, outcome) != std::end(kOutcomes);
                // The report opens whenever its content decodes to a table, even if its outcome is
                // not in the list; then the outcome is merely empty.
                settle(data && data->isTable(), known ? outcome : std::string());
            },
        ._onError =
            [settle, forget](const NetError& error) {
                // A refusal is the server's answer and is remembered as a report that does not
                // open. Any other error only empties the waiting list, so the next row is again
                // the first and sends a new request.
                if (error.kind == NetError::Kind::Refused)
                    settle(false, std::string());
                else
                    forget();
            },
        ._noqueue = true,
        ._quietreq = true,
    });
    return std::nullopt;
}

std::string ChatController::sharedReportOutcome(std::int64_t reportId) const {
    const auto known = _sharedReportOutcomes.find(reportId);
    return known == _sharedReportOutcomes.end() ? std::string() : known->second;
}

// Without a known outcome, the posted text is returned unchanged; otherwise it becomes one
// argument of the localized line.
std::string ChatController::sharedReportLine(std::int64_t reportId, const std::string& posted) const {
    const std::string outcome = sharedReportOutcome(reportId);
    return outcome.empty() ? posted
                           : localize("chat_shared_report_outcome", {{"outcome", localize(outcome)}, {"text", posted}});
}

void ChatController::reportMessage(const std::string& roomJid, const std::string& messageId) {
    const ChatRoom* room = getRoomByJid(roomJid);
    const chat::ChatMessage* message = room ? room->getMsgById(messageId) : nullptr;
    // The player's own messages cannot be reported, and one that the room no longer holds has no
    // body to send.
    if (!message || message->own)
        return;
    // The server names the sender from the chat address that the chat server stamped, not from what a client says.
    NetController::GetInstance().netRequest({
        .controller = "chat",
        .action = "report_message",
        .params = {{"room_jid", roomJid},
                   {"message_id", messageId},
                   {"reported_jid", message->senderJid},
                   {"body", message->body}},
        .callback = [](const Value&) { Toasts::pushToast("chatadmin_report", localize("chatadmin_report_sent")); },
    });
}

// Does not touch the stored welcome texts; those are copied from the room's subject in
// requestRoomWelcomeMessage.
void ChatController::setAllianceWelcomeMessage(const std::string& text) {
    NetController::GetInstance().netRequest({
        .controller = "chat",
        .action = "set_welcome_message",
        .params = {{"message", text}},
        .callback = [](const Value&) { Toasts::pushToast("chat_welcome_title", localize("chat_welcome_saved")); },
    });
}

// Silencing is a change of role: a player whose own role is Visitor has isSilenced set by the
// room's handlers, and sendMsg then refuses that room.
bool ChatController::silence(const std::string& roomJid, const std::string& nick, bool silenced) {
    if (!isChatConnected())
        return false;
    return client().setRole(roomJid, nick, silenced ? chat::Role::Visitor : chat::Role::Participant);
}

std::string ChatController::resourceOfJid(std::string_view jid) const {
    const auto found = _resourceByJid.find(jid);
    return found == _resourceByJid.end() ? std::string() : found->second;
}

// Knows only senders whose details resourceOf has decoded; for others the result is empty and
// addBlockedUser skips the chat's own block.
std::string ChatController::jidOfName(std::string_view name) const {
    const auto found = _jidByName.find(name);
    return found == _jidByName.end() ? std::string() : found->second;
}

// Takes over whichever parts the data holds and keeps the old value for the rest. An empty tag is
// ignored too, which is why onAllianceGone has to reset the tag itself.
void ChatController::setResource(const Value& data) {
    const Value member = data["resource"_k];
    if (member.isTable()) {
        _userInfo = member;
        _myResource = SenderDetails::CreateResourceForMember(member);
    }
    if (const Value tag = data["tag"_k]; tag.isPresent() && !tag.text().empty())
        allianceTag = tag.text();
    if (const Value bot = data["chatbot_name"_k]; bot.isPresent())
        allianceChatbotName = bot.text();
    // The table replaces all earlier names. A kind that it leaves out falls back to the
    // connection's own jid, while a kind with an empty jid gets no room at all.
    if (const Value named = data["rooms"_k]; named.isTable()) {
        _namedRooms.clear();
        for (const auto& [kind, jid] : named.fields())
            _namedRooms[std::string(kind)] = jid.text();
        syncRooms();
    }
}

void ChatController::requestResetNickname() {
    _requestResetNickname(false, false);
}

void ChatController::requestResetNicknameAndReconnect() {
    _requestResetNickname(false, true);
}

void ChatController::requestResetNicknameWithoutContactRefresh() {
    _requestResetNickname(true, false);
}

// Asks for the player's details and hands them to setResource. A reconnect leads back here through
// onStateChanged, but with reconnect false, so it does not repeat itself.
void ChatController::_requestResetNickname(bool /*skipContactRefresh*/, bool reconnect) {
    // The contacts come with every connection, so there is nothing more to refresh than the details themselves.
    NetController::GetInstance().netRequest({
        .controller = "chat",
        .action = "get_user_info",
        .params = Value::map(),
        .callback = guard([this, reconnect](const Value& data) {
            // Done before reconnecting, so the new details and room names are already in place
            // when the connection comes back.
            setResource(data);
            if (reconnect && chat::ChatConnection::Existing())
                chat::ChatConnection::GetInstance().reconnect();
        }),
        ._noqueue = true,
        ._silent = true,
    });
}

// Sends nothing: it copies the subject that the room already holds and posts the change. It also
// runs when the subject changes, so the stored text follows it.
void ChatController::requestRoomWelcomeMessage(std::string_view jid) {
    // The room's subject is its welcome message; the room sends it with every joining.
    const ChatRoom* room = getRoomByJid(jid);
    if (!room || !room->source)
        return;
    _welcome[std::string(jid)] = room->source->subject();
    ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, {{"room_jid", std::string(jid)}});
}

const std::string& ChatController::welcomeMessageOf(std::string_view jid) const {
    const auto found = _welcome.find(jid);
    return found == _welcome.end() ? kNoWelcome : found->second;
}

// Replaces characters one for one, so the length stays the same: "A_B/C" becomes "A-B|C".
std::string ChatController::filterAllianceTag(std::string_view tag) {
    std::string filtered(tag);
    for (char& c : filtered) {
        if (c == '_')
            c = '-';
        else if (c == '/')
            c = '|';
    }
    return filtered;
}

void ChatController::onAllianceJoined(const Value& values) {
    if (const Value tag = values["tag"_k]; tag.isPresent())
        allianceTag = filterAllianceTag(tag.text());
    // The welcome request is queued before the details are asked for, because their answer can
    // name the alliance's room, and the joining of that room is what runs the queue.
    setAllianceWelcomeMsg();
    requestResetNickname();
}

void ChatController::onAllianceGroupJoined() {
    setAllianceWelcomeMsg(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE_GROUP);
    requestResetNickname();
}

void ChatController::onAllianceGone() {
    // The tag goes at once, without waiting for the server; the room itself goes when the answer
    // no longer names it.
    allianceTag.reset();
    requestResetNickname();
}

void ChatController::onAllianceGroupGone() {
    allianceGroupTag.reset();
    requestResetNickname();
}

// A tag alone only updates the local copy. The details are asked for again when the update carries
// both a tag and a name.
void ChatController::onAllianceUpdate(const Value& values) {
    const Value tag = values["tag"_k];
    if (tag.isPresent())
        allianceTag = filterAllianceTag(tag.text());
    if (tag.isPresent() && values["name"_k].isPresent())
        requestResetNickname();
}

void ChatController::setAllianceWelcomeMsg(std::string_view roomType) {
    // One request per room type waits at a time, so that repeated notifications do not pile them up.
    if (const auto waiting = _welcomeRequests.find(roomType); waiting != _welcomeRequests.end())
        unqueueRequest(waiting->second);
    // Nothing happens at once, even if the room is joined already: the callback runs with the
    // queue. The room is looked up by type at that time, since it may not exist yet when the
    // request is made.
    _welcomeRequests[std::string(roomType)] = queueRequest(guard([this, type = std::string(roomType)] {
        for (const auto& [jid, room] : rooms)
            if (room.roomType == type) {
                requestRoomWelcomeMessage(jid);
                return;
            }
    }));
}

// Connects the game events that change what others see of the player, or which rooms the player
// belongs to. It must run once per connection; disconnectListener undoes it.
void ChatController::observeAll() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    const auto reset = [this] { requestResetNickname(); };
    const auto add = [&](std::string_view name, std::function<void(const Notification&)> handler) {
        _observers.push_back(center.addObserver(name, guard(std::move(handler))));
    };
    // The handler holds its own copy of reset, because it outlives this method.
    const auto resetOn = [&](std::string_view name) { add(name, [reset](const Notification&) { reset(); }); };
    resetOn("EVENT_VIP_STATUS_CHANGED");
    resetOn(kEmpireNameChangedNotification);
    resetOn(kEmpireImageChangedNotification);
    resetOn(kEmpireTitleChangedNotification);
    resetOn(Empire::TournamentTitleEnded);
    add(AllianceGroupController::kAllianceGroupJoinedNotification,
        [this](const Notification&) { onAllianceGroupJoined(); });
    add(AllianceGroupController::kAllianceGroupLeaveNotification,
        [this](const Notification&) { onAllianceGroupGone(); });
    add(AllianceGroupController::kAllianceGroupDisbandedNotification,
        [this](const Notification&) { onAllianceGroupGone(); });
    add(AllianceController::kAllianceDisbandedNotification, [this](const Notification&) { onAllianceGone(); });
    add(AllianceController::kAllianceUserKickedNotification, [this](const Notification&) { onAllianceGone(); });
    add(AllianceController::kAllianceJoinedNotification,
        [this](const Notification& note) { onAllianceJoined(note.userInfo); });
    // The next handler for the same notification queues a welcome request as well, but
    // setAllianceWelcomeMsg replaces the waiting one, so a single request remains.
    add(AllianceController::kAllianceCreatedNotification, [this](const Notification&) { setAllianceWelcomeMsg(); });
    add(AllianceController::kAllianceCreatedNotification,
        [this](const Notification& note) { onAllianceJoined(note.userInfo); });
    add(AllianceController::kAllianceLeftNotification, [this](const Notification&) { onAllianceGone(); });
    resetOn(AllianceController::kAllianceSyncNotification);
    add(AllianceController::kAllianceSyncNotification, [this](const Notification&) { setAllianceWelcomeMsg(); });
    add(SyncedUserVip::VIP_LEVEL_UP_NOTIFICATION,
        [this](const Notification&) { requestResetNicknameWithoutContactRefresh(); });
    // A move to another province can change the kingdom's room, so the connection is made anew
    // once the details have arrived.
    add(CityConstants::CITY_TELEPORTED_PROVINCE_NOTIFICATION,
        [this](const Notification&) { requestResetNicknameAndReconnect(); });
    add(AllianceController::kAllianceUpdateNotification,
        [this](const Notification& note) { onAllianceUpdate(note.userInfo); });
}

void ChatController::connectListener() {
    observeAll();
}

void ChatController::disconnectListener(bool /*finalize*/) {
    for (Connection& connection : _observers)
        connection.disconnect();
    // Emptied so that the next connection starts with none; leftovers would pile up with each
    // reconnect.
    _observers.clear();
}

// Acts only when the connection comes up or goes down: _connected filters out a repeated Connected
// and changes between other states. The rooms stay in the map while offline, and the notification
// goes out for every change of state.
void ChatController::onStateChanged(chat::ChatState state) {
    if (state == chat::ChatState::Connected && !_connected) {
        _connected = true;
        connectListener();
        syncRooms();
        requestResetNickname();
    } else if (state != chat::ChatState::Connected && _connected) {
        _connected = false;
        disconnectListener(false);
    }
    ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, Value::map());
}

// Brings the map of rooms in line with the named ones: unwanted rooms are dropped, missing ones
// are added and the rest are left alone. It can be called at any time, and a second call with the
// same names changes nothing.
void ChatController::syncRooms() {
    if (!chat::ChatConnection::Existing())
        return;
    chat::ChatConnection& connection = chat::ChatConnection::GetInstance();
    std::map<std::string, std::string> wanted;
    for (const auto& [kind, type] : kRoomKinds) {
        const auto named = _namedRooms.find(kind);
        const std::string jid = named != _namedRooms.end() ? named->second : connection.roomJid(kind);
        // If two kinds name the same jid, the later one in kRoomKinds gives the type, so there is
        // still one room.
        if (!jid.empty())
            wanted[jid] = std::string(type);
    }
    // Collected first, because dropRoom erases from the map that this loop walks.
    std::vector<std::string> gone;
    for (const auto& [jid, room] : rooms)
        if (!wanted.contains(jid) || wanted[jid] != room.roomType)
            gone.push_back(jid);
    // Dropping comes before adding, so a room that kept its jid but changed its type is left and
    // then joined afresh.
    for (const std::string& jid : gone)
        dropRoom(jid);
    for (const auto& [jid, type] : wanted)
        if (!rooms.contains(jid))
            addRoom(jid, type);
}

void ChatController::addRoom(const std::string& jid, const std::string& type) {
    chat::ChatConnection& connection = chat::ChatConnection::GetInstance();
    const std::string nick = connection.nickname().empty() ? std::string("player") : connection.nickname();
    // The entry exists before any signal is connected, since the handlers look the room up by its
    // jid and ignore one that they do not find.
    ChatRoom& room = rooms[jid];
    room.roomJid = jid;
    room.roomType = type;
    room.source = connection.client().joinRoom(jid, nick);
    std::vector<Connection>& connections = _roomConnections[jid];
    connections.push_back(room.source->joined.connect(guard([this, jid] { roomJoined(jid); })));
    connections.push_back(room.source->left.connect(guard([this, jid] { roomLeft(jid); })));
    connections.push_back(room.source->standingChanged.connect(guard([this, jid] {
        if (ChatRoom* found = getRoomByJid(jid); found && found->source) {
            found->affiliation = found->source->affiliation();
            found->isSilenced = found->source->role() == chat::Role::Visitor;
            ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, {{"room_jid", jid}});
        }
    })));
    connections.push_back(room.source->subjectChanged.connect(guard([this, jid] { requestRoomWelcomeMessage(jid); })));
    connections.push_back(room.source->occupantChanged.connect(guard([jid](const chat::Occupant&) {
        ZRNotificationCenter::GetInstance().post(kOccupantsChangedNotification, {{"room_jid", jid}});
    })));
    // New and changed messages take the same path, so a pending message that fails later comes
    // through messageArrived again.
    const auto onMessage = guard([this, jid](const chat::ChatMessage& message) { messageArrived(jid, message); });
    connections.push_back(room.source->messageAdded.connect(onMessage));
    connections.push_back(room.source->messageChanged.connect(onMessage));
    // The client may hand back a room that is already joined; its joined signal would not come
    // again, so the handler is called directly.
    if (room.source->isJoined())
        roomJoined(jid);
}

void ChatController::dropRoom(const std::string& jid) {
    _roomConnections.erase(jid);
    const auto found = rooms.find(jid);
    if (found == rooms.end())
        return;
    // The tab is cleared only if it still points at this room, as another room of the same type
    // may have taken it.
    if (std::string* tab = tabJidOf(found->second.roomType); tab && *tab == jid)
        tab->clear();
    if (_currentRoomJid == jid)
        _currentRoomJid.clear();
    // Erased before leaving: should the client report the leaving at once, roomLeft finds no room
    // and plans no new try.
    rooms.erase(found);
    if (chat::ChatConnection::Existing())
        client().leaveRoom(jid);
    ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, {{"room_jid", jid}});
}

// Runs when the player has entered a room: it takes over the standing, gives the room its tab,
// stores the welcome text and, if this was the last room to join, runs the queue.
void ChatController::roomJoined(const std::string& jid) {
    ChatRoom* room = getRoomByJid(jid);
    if (!room)
        return;
    room->affiliation = room->source->affiliation();
    room->isSilenced = room->source->role() == chat::Role::Visitor;
    // Success ends the count, so a later refusal starts again with the shortest delay.
    _rejoinTries.erase(jid);
    if (std::string* tab = tabJidOf(room->roomType))
        *tab = jid;
    // Only an empty choice is filled. If the kingdom's room joins first it becomes current, and
    // the alliance's room joining later does not take its place.
    if (_currentRoomJid.empty())
        setActiveRoomToDefault();
    requestRoomWelcomeMessage(jid);
    bool allJoined = true;
    for (const auto& [otherJid, other] : rooms)
        allJoined = allJoined && other.source && other.source->isJoined();
    if (allJoined)
        runRequestQueue();
    ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, {{"room_jid", jid}});
}

void ChatController::roomLeft(const std::string& jid) {
    ChatRoom* room = getRoomByJid(jid);
    if (!room)
        return;
    // Unlike dropRoom, this keeps _currentRoomJid, so the room is current again if it is joined
    // once more under the same jid.
    if (std::string* tab = tabJidOf(room->roomType); tab && *tab == jid)
        tab->clear();
    // The game server names a room as soon as it puts the player in it, and the chat server learns of it a moment
    // later: a refused entry is tried again, less often each time, for as long as the room stays named.
    const std::string refusal = room->source ? room->source->refusal() : std::string();
    _roomConnections.erase(jid);
    rooms.erase(jid);
    const int tries = ++_rejoinTries[jid];
    // Compared for equality, so a row of refusals logs one warning and not one for each further
    // try.
    if (tries == kRejoinTriesBeforeWarning)
        log::warning("A chat room keeps refusing the player: %s", refusal);
    // The delay doubles with each try: the first waits kRejoinDelay, the second twice that, the
    // fourth eight times. The factor stops at 256, which also keeps the shift within range, and
    // kLongestRejoinDelay limits the result.
    const double delay = std::min(kRejoinDelay * (1 << std::min(tries - 1, 8)), kLongestRejoinDelay);
    // One timer is enough for all rooms, since syncRooms adds back each named room that is
    // missing; a room no longer named is not tried again.
    _rejoinTimer = make<ZRTimer>(delay, guard([this] { syncRooms(); }));
    ZRNotificationCenter::GetInstance().post(kRoomsChangedNotification, {{"room_jid", jid}});
}

// Handles both a new message and a change to one, so it can run several times for the same id.
void ChatController::messageArrived(const std::string& jid, const chat::ChatMessage& message) {
    ChatRoom* room = getRoomByJid(jid);
    if (!room)
        return;
    if (message.own && message.failed)
        Toasts::pushToast("chat_not_sent", notSentText(message.error));
    if (message.own && message.pending)
        room->last_sent_msg_time = message.time;
    // Called for what it stores: the sender's address and details must be known before anyone
    // blocks or looks up that player.
    if (!message.senderJid.empty() && !message.senderDetails.empty())
        resourceOf(message);
    ZRNotificationCenter::GetInstance().post(kMessageNotification, {{"room_jid", jid}, {"message_id", message.id}});
}

} // namespace veldrane
