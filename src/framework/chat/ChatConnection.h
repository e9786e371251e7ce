#pragma once

#include "base/Runtime.h"
#include "framework/chat/ChatClient.h"

namespace veldrane {
class Value;
}

namespace veldrane::chat {

/// The text key of what a chat shows while it is not connected.
inline constexpr const char* kNotConnectedText = "chat_not_connected";

/// The player's own chat: the account that the login answer hands over, and the one client that speaks with it. The
/// rest of the game plays on whether or not it connects.
class ChatConnection final : public Singleton<ChatConnection> {
public:
    ChatConnection();

    /// Connects with the `chat` part of the login answer (`url`, `jid`, `credential`, `nickname`, and `rooms` by kind,
    /// "kingdom" and "alliance"); an answer without it disconnects.
    void connectFrom(const Value& chat);
    void disconnect();
    /// Drops the link and makes it again with the same account, joining the same rooms.
    void reconnect();

    ChatClient& client() { return *_client; }
    bool isConnected() const { return _client->isConnected(); }
    /// The nickname the game server gave the player.
    const std::string& nickname() const { return _nickname; }
    /// The room of that kind ("kingdom", "alliance") that the game server has put the player in; empty for none.
    std::string roomJid(std::string_view kind) const;

private:
    Ref<ChatClient> _client;
    /// Held for a reconnection; the credential in it is never logged.
    ChatAccount _account;
    std::string _nickname;
    std::map<std::string, std::string, std::less<>> _rooms;
};

} // namespace veldrane::chat
