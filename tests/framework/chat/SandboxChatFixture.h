#pragma once

#include "framework/chat/ChatClient.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "support/SandboxProcess.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace veldrane::chat {

/// A room of the sandbox's chat with two accounts that may enter it.
struct SharedRoom {
    std::string jid;
    std::vector<std::int64_t> members;
};

inline std::int64_t userIdOf(const std::string& jid) {
    return Value(jid.substr(1, jid.find('@') - 1)).integer64();
}

struct Account {
    ChatAccount account;
    Ref<ChatClient> chat = make<ChatClient>();
};

inline Account connect(SandboxProcess& sandbox, std::int64_t userId, const std::string& resource = "test") {
    const Value details = sandbox.chatAccount(userId);
    Account account{.account = {.url = sandbox.configuration()["chat_server"].text(),
                                .jid = details["jid"].text(),
                                .credential = details["credential"].text(),
                                .resource = resource}};
    account.chat->connect(account.account);
    return account;
}

/// The nick that the game server keeps for an account in a room, or `asked` where it keeps none.
inline std::string nickOf(SandboxProcess& sandbox, const std::string& roomJid, std::int64_t userId,
                          const std::string& asked = {}) {
    const Value account = sandbox.chatAccount(userId);
    const std::string kept = sandbox.chatRooms()[roomJid]["nicks"][account["jid"].text()].text();
    return kept.empty() ? asked : kept;
}

/// Waits until the game server has made the rooms and the chat server has taken them up: a member gets into one. An
/// alliance's room is preferred, or one that `wanted` accepts.
template <class Wanted> SharedRoom findSharedRoom(SandboxProcess& sandbox, TestClient& client, Wanted wanted) {
    SharedRoom found;
    EXPECT_TRUE(client.runUntil([&] {
        for (const auto& [jid, room] : sandbox.chatRooms().fields()) {
            std::vector<std::int64_t> members;
            for (const auto& [member, affiliation] : room["affiliations"_k].fields())
                members.push_back(userIdOf(member));
            if (members.size() >= 2 && wanted(room) && (found.members.empty() || jid.starts_with("alliance")))
                found = {jid, members};
        }
        return !found.members.empty();
    }));
    if (found.members.empty())
        return found;
    Account probe = connect(sandbox, found.members[0], "probe");
    Ref<ChatRoom> room;
    EXPECT_TRUE(client.runUntil([&] {
        if (!room || !probe.chat->room(found.jid))
            room = probe.chat->joinRoom(found.jid, "Probe");
        return room->isJoined();
    }));
    return found;
}

inline SharedRoom findSharedRoom(SandboxProcess& sandbox, TestClient& client) {
    return findSharedRoom(sandbox, client, [](const Value&) { return true; });
}

/// One of the Python XMPP clients beside these tests, run as a separate program with its output in a file.
class ForeignClient {
public:
    ForeignClient(const std::string& script, const std::vector<std::string>& arguments, std::string output)
        : _output(std::move(output)) {
        std::vector<std::string> command{"/usr/bin/python3",
                                         platform::findInstallDirectory() + "/tests/framework/chat/" + script};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Reads no terminal: a child in the background that read one would be stopped until someone answered.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&_processId, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ForeignClient() {
        if (_processId > 0) {
            // A stopped client never acts on a gentler signal, and the wait below would last for ever.
            kill(_processId, SIGKILL);
            waitpid(_processId, nullptr, 0);
        }
    }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    std::string output() const { return platform::files::read(_output).value_or(""); }
    bool has(std::string_view line) const { return output().find(line) != std::string::npos; }

private:
    std::string _output;
    pid_t _processId = 0;
};

} // namespace veldrane::chat
