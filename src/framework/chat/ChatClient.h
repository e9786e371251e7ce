#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/chat/ChatRoom.h"

#include <optional>
#include <set>

namespace veldrane::platform {
class RealTimeChannel;
struct XmlElement;
} // namespace veldrane::platform

namespace veldrane::chat {

/// A chat account's connection: an XMPP client over a WebSocket, with rooms, private messages, contacts and
/// blocks. It stays connected for as long as it is held, and reconnects after 1, 2, 4 ... 30 seconds when the link
/// drops, joining its rooms again. Rooms may be joined at any time and are entered once the chat is connected;
/// messages, contacts and blocks need the connection, and their calls do nothing and say so while it is down.
class ChatClient final : public Object {
public:
    ChatClient();
    ~ChatClient() override;

    /// Connects with this account, dropping any earlier connection; an account with no address disconnects.
    void connect(ChatAccount account);
    void disconnect();

    ChatState state() const { return _state; }
    bool isConnected() const { return _state == ChatState::Connected; }
    ChatProblem problem() const { return _problem; }
    /// The bare address of the account, and the full one the server bound ("name@domain/resource"), once connected.
    const std::string& jid() const { return _account.jid; }
    const std::string& boundJid() const { return _boundJid; }

    /// Joins a room, or gives the one already asked for. `historyLength` is how many past messages to ask for on the
    /// first joining.
    Ref<ChatRoom> joinRoom(const std::string& roomJid, const std::string& nick, int historyLength = 50);
    void leaveRoom(const std::string& roomJid);
    /// The room asked to be joined, or none.
    Ref<ChatRoom> room(std::string_view roomJid) const;
    const std::map<std::string, Ref<ChatRoom>, std::less<>>& rooms() const { return _rooms; }

    /// Says something in a joined room. The message is added to the room at once, pending until the room echoes it.
    /// Gives its id, or nothing while the chat is not connected or the room not joined.
    std::optional<std::string> sendToRoom(const std::string& roomJid, const std::string& body);
    /// Asks the room to give an occupant another role: a visitor may listen but not speak. Only a moderator may; the
    /// occupant's presence tells when the room did it.
    bool setRole(const std::string& roomJid, const std::string& nick, Role role, const std::string& reason = {});
    /// Sends a private message to a bare address. Gives its id, or nothing while the chat is not connected.
    std::optional<std::string> sendPrivate(const std::string& jid, const std::string& body);

    const std::map<std::string, ChatContact, std::less<>>& contacts() const { return _contacts; }
    const ChatContact* contact(std::string_view jid) const;
    /// Adds someone to the contact list and asks to see their presence. The list changes once the server confirms.
    bool addContact(const std::string& jid, const std::string& name = {});
    bool removeContact(const std::string& jid);
    /// Answers someone's request to see this user's presence.
    bool answerSubscription(const std::string& jid, bool accept);

    const std::set<std::string, std::less<>>& blocked() const { return _blocked; }
    bool isBlocked(std::string_view jid) const { return _blocked.contains(jid); }
    /// Blocks on the server, so the block holds on every device and after a restart; `blocked` changes once the
    /// server confirms.
    bool block(const std::string& jid);
    bool unblock(const std::string& jid);

    Signal<ChatState> stateChanged;
    /// A private message arrived, or an own one was sent or failed.
    Signal<const ChatMessage&> privateMessage;
    /// The contact list arrived whole, or changed.
    Signal<> contactsChanged;
    /// Someone asks to see this user's presence.
    Signal<const std::string&> subscriptionRequested;
    Signal<> blocksChanged;
    Signal<const RoomInvite&> invited;

    /// How many messages a room keeps; older ones are dropped.
    static constexpr std::size_t kRoomMessageLimit = 1000;

private:
    void _setState(ChatState state, ChatProblem problem);
    void _linkUp();
    void _linkDown();
    void _received(const std::string& text);
    void _handle(const platform::XmlElement& stanza);
    void _handleFeatures(const platform::XmlElement& features);
    void _handleIq(const platform::XmlElement& iq);
    void _handleMessage(const platform::XmlElement& message);
    void _handlePresence(const platform::XmlElement& presence);
    void _handleRoomPresence(ChatRoom& room, const platform::XmlElement& presence);
    void _handleRoster(const platform::XmlElement& query, bool whole);
    void _handleBlocks(const platform::XmlElement& element, bool whole, bool add);
    void _ready();
    void _sendJoin(ChatRoom& room);
    void _send(const platform::XmlElement& stanza);
    std::string _nextId();
    void _clearSession();
    void _giveUp(ChatProblem problem);

    ChatAccount _account;
    Ref<platform::RealTimeChannel> _channel;
    std::vector<Connection> _channelConnections;
    ChatState _state = ChatState::NotConnected;
    ChatProblem _problem = ChatProblem::None;
    enum class Step { Closed, Opening, Authenticating, Restarting, Binding, Ready };
    Step _step = Step::Closed;
    std::string _boundJid;
    std::string _domain;
    std::uint64_t _counter = 0;
    std::map<std::string, Ref<ChatRoom>, std::less<>> _rooms;
    std::map<std::string, ChatContact, std::less<>> _contacts;
    std::set<std::string, std::less<>> _blocked;
};

} // namespace veldrane::chat
