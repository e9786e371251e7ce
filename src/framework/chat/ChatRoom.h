#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/chat/ChatTypes.h"

#include <deque>
#include <map>

namespace veldrane::chat {

class ChatClient;

/// A multi-user room, from the moment it is asked to be joined until it is left. Its messages run oldest first: the
/// history the room sends on joining, then what is said while in it. A room that the link lost is joined again once
/// the link is back, asking only for what was said since its newest message.
class ChatRoom final : public Object {
public:
    ChatRoom(std::string jid, std::string nick, int historyLength);

    const std::string& jid() const { return _jid; }
    /// The nickname asked for, or the one the room gave.
    const std::string& nick() const { return _nick; }
    /// The room has taken this user in, and it has sent its history.
    bool isJoined() const { return _joined; }
    /// This user's standing, as the room last reported it.
    Affiliation affiliation() const { return _affiliation; }
    Role role() const { return _role; }
    const std::string& subject() const { return _subject; }

    const std::deque<ChatMessage>& messages() const { return _messages; }
    /// The message with that id, or none.
    const ChatMessage* message(std::string_view id) const;
    const std::map<std::string, Occupant, std::less<>>& occupants() const { return _occupants; }
    /// Why the room would not take this user in, or why it put them out; empty while all is well.
    const std::string& refusal() const { return _refusal; }

    /// The room took this user in; its history has arrived.
    Signal<> joined;
    /// The user left, or the room refused or put them out (`refusal` says why). The room is no longer the client's.
    Signal<> left;
    /// A message arrived, from the history or live, or an own one was sent (pending).
    Signal<const ChatMessage&> messageAdded;
    /// An own message was echoed (no longer pending) or failed; the message is the stored one.
    Signal<const ChatMessage&> messageChanged;
    /// Someone came in, changed, or (with `Role::None`) went out.
    Signal<const Occupant&> occupantChanged;
    /// This user's affiliation or role changed.
    Signal<> standingChanged;
    Signal<> subjectChanged;

private:
    friend class ChatClient;

    void _add(ChatMessage message);
    /// Finds the pending own message with that id; true when there was one.
    bool _confirm(const std::string& id, double time);
    void _fail(const std::string& id, const std::string& error);
    void _updateOccupant(Occupant occupant, bool gone);
    void _setStanding(Affiliation affiliation, Role role);
    void _linkLost();

    std::string _jid;
    std::string _nick;
    int _historyLength;
    bool _joined = false;
    bool _leaving = false;
    Affiliation _affiliation = Affiliation::None;
    Role _role = Role::None;
    std::string _subject;
    std::string _refusal;
    std::deque<ChatMessage> _messages;
    std::map<std::string, Occupant, std::less<>> _occupants;
};

} // namespace veldrane::chat
