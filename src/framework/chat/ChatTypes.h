#pragma once

#include <string>
#include <vector>

namespace veldrane::chat {

/// Where the chat connection stands. Only `Connected` sends and receives; the others are "not connected" to a player.
enum class ChatState {
    /// No account was given, the link is down and waits to be made again, or the login was refused.
    NotConnected,
    /// The link is being made, or the stream is being opened, authenticated and bound.
    Connecting,
    Connected,
};

/// Why the chat is not connected, for logs and for the choice of what to show.
enum class ChatProblem {
    None,
    /// The link dropped or could not be made; another attempt follows after a pause.
    LinkDown,
    /// The server refused the account or its credential. Nothing is tried again until a new account is given.
    LoginRefused,
    /// The account would send its credential in the clear over a link that is not local.
    InsecureLink,
};

/// A user's standing in a room, as the server reports it.
enum class Affiliation { None, Outcast, Member, Admin, Owner };

/// A user's part in a room for as long as they are in it.
enum class Role { None, Visitor, Participant, Moderator };

/// Whose presence each side of a contact sees.
enum class Subscription { None, To, From, Both };

/// The account that the game server made for this player.
struct ChatAccount {
    /// The "ws:" or "wss:" address of the chat server.
    std::string url;
    /// The bare address: "name@domain".
    std::string jid;
    /// A secret: it is never logged or shown.
    std::string credential;
    /// Names this device among the account's connections; the server picks one when it is empty.
    std::string resource;
};

/// One message of a room or of a private conversation.
struct ChatMessage {
    /// The sender's id for it; the echo of an own room message carries the same.
    std::string id;
    /// The room's or the other person's bare address.
    std::string conversation;
    /// The sender's nickname in the room; empty in a private conversation.
    std::string nick;
    /// The sender's bare address as the chat server stamped it on the way, never as the sender claimed it. Empty when
    /// the server did not say.
    std::string senderJid;
    /// What the chat server said of the sender as the message passed, in the form its operator chose; empty when it
    /// said nothing. Like `senderJid`, it never comes from the sender.
    std::string senderDetails;
    std::string body;
    /// Seconds since 1970: the server's stamp for a message from the history, else the time it arrived or was sent.
    double time = 0;
    /// Came from the room's history as it was joined.
    bool delayed = false;
    bool own = false;
    /// An own room message that the room has not echoed yet.
    bool pending = false;
    /// An own message that the server sent back as an error; `error` says why.
    bool failed = false;
    std::string error;
};

/// Someone in a room.
struct Occupant {
    std::string nick;
    /// Their bare address, where the room shows it.
    std::string jid;
    Affiliation affiliation = Affiliation::None;
    Role role = Role::None;
};

/// One entry of the contact list.
struct ChatContact {
    std::string jid;
    std::string name;
    Subscription subscription = Subscription::None;
    /// This side asked to see their presence and waits for an answer.
    bool asked = false;
    /// Whether one of their connections is online, as far as their presence reaches this side.
    bool online = false;
    std::vector<std::string> groups;
};

/// An invitation to a room from someone in it.
struct RoomInvite {
    std::string roomJid;
    std::string from;
    std::string reason;
    std::string password;
};

const char* toString(ChatState state);
const char* toString(Affiliation affiliation);
const char* toString(Role role);

} // namespace veldrane::chat
