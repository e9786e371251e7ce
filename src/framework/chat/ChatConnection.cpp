/*
 * Unpacks the login answer into an account, a nickname and a table of room addresses, and hands
 * the account to the single client. The account is kept so that the link can be made again without
 * another login answer.
 */
#include "framework/chat/ChatConnection.h"

#include "base/Value.h"

namespace veldrane::chat {

ChatConnection::ChatConnection() : _client(make<ChatClient>()) {}

void ChatConnection::connectFrom(const Value& chat) {
    _nickname = chat["nickname"_k].text();
    _rooms.clear();
    for (const auto& [kind, jid] : chat["rooms"_k].fields())
        _rooms[kind] = jid.text();
    _account = {.url = chat["url"_k].text(),
                .jid = chat["jid"_k].text(),
                .credential = chat["credential"_k].text(),
                .resource = "game"};
    _client->connect(_account);
}

void ChatConnection::reconnect() {
    if (!_account.url.empty())
        _client->connect(_account);
}

void ChatConnection::disconnect() {
    // With the address wiped, a later `reconnect` does nothing until `connectFrom` brings a new
    // one.
    _account = {};
    _client->disconnect();
}

std::string ChatConnection::roomJid(std::string_view kind) const {
    const auto found = _rooms.find(kind);
    return found == _rooms.end() ? std::string() : found->second;
}

} // namespace veldrane::chat
