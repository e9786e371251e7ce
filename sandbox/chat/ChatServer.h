#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace veldrane::sandbox {

/// The chat server that the game's clients and bots speak to: a Prosody beside the sandbox, on loopback, with a
/// configuration made in the state folder. It starts with this object and ends with it, and with the sandbox however
/// the sandbox ends. Accounts are not stored: the credential of each is a keyed digest of its name, which Prosody
/// checks with the same key.
class ChatServer {
public:
    /// Ports of 0 are chosen free. `modulesFolder` holds the Prosody modules of the sandbox.
    ChatServer(std::string stateFolder, std::string modulesFolder, int webSocketPort, int streamPort);
    ~ChatServer();
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    /// The WebSocket address that clients connect to.
    std::string url() const;
    int webSocketPort() const { return _webSocketPort; }
    /// The port of plain XMPP streams, for other clients on this machine.
    int streamPort() const { return _streamPort; }
    const std::string& domain() const { return _domain; }

    /// The chat address of a player or bot.
    std::string jidOf(int userId, bool isBot) const;
    /// The secret with which that account logs in.
    std::string credentialOf(int userId, bool isBot) const;
    /// A room's address from its name ("province.3", "alliance.12").
    std::string roomJid(const std::string& name) const;

    /// Makes the rooms as given, by address, and returns once the chat server has applied them: `{"name": ...,
    /// "affiliations": {jid: "owner" | "admin" | "member"}, "nicks": {jid: nick}}`, and takes from each room whoever is
    /// not named. A member's nick is kept for them: no one else enters under it, and they enter under no other. Writes
    /// nothing when nothing changed.
    void setRooms(const Value& rooms);
    const Value& rooms() const { return _rooms; }
    /// What the chat server stamps on each message of an account, by address: a record of the game server's, which
    /// the clients read in place of anything a sender could claim.
    void setSenders(const Value& senders);
    /// Has someone say something in a room, as that account; with no account, the game itself says it.
    /// A line may carry an id of its own, such as the room's system warning's, which clients know it by.
    void say(const std::string& roomJid, const std::string& jid, const std::string& nick, const std::string& body,
             const std::string& id = {});

    /// The body of the newest line of that id that that account said in that room, as the room's archive keeps it:
    /// nothing when it said none there, or when the chat server cannot be asked.
    std::optional<std::string> lineSaid(const std::string& roomJid, const std::string& lineId,
                                        const std::string& senderJid) const;

    /// Ends Prosody at once, as a crash would, or starts it again on the same ports with the same rooms.
    void kill();
    void start();
    bool isRunning() const { return _processId > 0; }

private:
    void _writeConfiguration();
    void _writeRooms();
    /// Has the chat server apply the rooms file now, and waits until it has.
    void _apply();
    /// Posts that body to a route of the rooms module, with the shared secret, and returns the whole answer: empty
    /// when none came.
    std::string _ask(const std::string& path, const std::string& body = {}) const;
    void _waitUntilReady();
    void _stop(int signal);
    std::string _account(int userId, bool isBot) const;

    std::string _folder;
    std::string _modulesFolder;
    int _webSocketPort;
    int _streamPort;
    std::string _domain = "veldrane.localhost";
    std::string _roomDomain = "rooms.veldrane.localhost";
    std::string _secret;
    pid_t _processId = 0;
    Value _rooms = Value::map();
    Value _senders = Value::map();
    Value _said = Value::list();
    std::int64_t _saidCount = 0;
    std::string _written;
};

} // namespace veldrane::sandbox
