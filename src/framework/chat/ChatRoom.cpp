/*
 * Keeps the local picture of one room: a bounded list of messages, the occupants by nickname and
 * this user's own standing. An own message added as pending leaves that state through `_confirm`,
 * `_fail` or `_linkLost`. Where a change is signalled, it is stored first, so listeners that look
 * at the room see the new state.
 */
#include "framework/chat/ChatRoom.h"

#include "framework/chat/ChatClient.h"

#include <algorithm>

namespace veldrane::chat {

ChatRoom::ChatRoom(std::string jid, std::string nick, int historyLength)
    : _jid(std::move(jid)), _nick(std::move(nick)), _historyLength(historyLength) {}

const ChatMessage* ChatRoom::message(std::string_view id) const {
    const auto found = std::ranges::find(_messages, id, &ChatMessage::id);
    return found == _messages.end() ? nullptr : &*found;
}

void ChatRoom::_add(ChatMessage message) {
    _messages.push_back(std::move(message));
    if (_messages.size() > ChatClient::kRoomMessageLimit)
        _messages.pop_front();
    // Listeners get a copy, since one that causes another `_add` could have the stored message
    // popped while it is still being read.
    const ChatMessage copy = _messages.back();
    messageAdded.emit(copy);
}

bool ChatRoom::_confirm(const std::string& id, double time) {
    // Only a pending message matches, so a second echo with the same id returns false and changes
    // nothing.
    const auto found = std::ranges::find_if(_messages, [&](const ChatMessage& m) { return m.pending && m.id == id; });
    if (found == _messages.end())
        return false;
    found->pending = false;
    found->time = time;
    const ChatMessage copy = *found;
    messageChanged.emit(copy);
    return true;
}

void ChatRoom::_fail(const std::string& id, const std::string& error) {
    // Matches on `own` rather than `pending`, so an error that comes after the echo still marks
    // the message.
    const auto found = std::ranges::find_if(_messages, [&](const ChatMessage& m) { return m.own && m.id == id; });
    if (found == _messages.end())
        return;
    found->pending = false;
    found->failed = true;
    found->error = error;
    const ChatMessage copy = *found;
    messageChanged.emit(copy);
}

void ChatRoom::_updateOccupant(Occupant occupant, bool gone) {
    if (gone) {
        _occupants.erase(occupant.nick);
        occupant.role = Role::None;
    } else {
        _occupants[occupant.nick] = occupant;
    }
    occupantChanged.emit(occupant);
}

void ChatRoom::_setStanding(Affiliation affiliation, Role role) {
    if (affiliation == _affiliation && role == _role)
        return;
    _affiliation = affiliation;
    _role = role;
    standingChanged.emit();
}

void ChatRoom::_linkLost() {
    _joined = false;
    _occupants.clear();
    for (auto& message : _messages) {
        if (message.pending) {
            message.pending = false;
            message.failed = true;
            message.error = "not connected";
        }
    }
}

} // namespace veldrane::chat
