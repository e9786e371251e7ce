/*
 * Runs ChatClient connections against the chat server of a sandbox and checks joining, sending,
 * history, contacts, blocking, reconnecting and a talk with a different client program. Each test
 * takes a room from findSharedRoom, connects accounts of its members and compares what the sides
 * hold. Requests are answered later, while the client runs, so a test waits in runUntil for the
 * state it needs before it reads it.
 */
#include "framework/chat/ChatClient.h"

#include "framework/chat/SandboxChatFixture.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace veldrane::chat {
namespace {

using testing::Contains;
using testing::Field;
using testing::HasSubstr;

class ChatClientTest : public testing::Test {
protected:
    // Declared before client, which gets its address: members are destroyed in reverse order, so
    // the sandbox outlives the client that uses it.
    SandboxProcess sandbox;
    TestClient client{{.sandbox = &sandbox}};
};

TEST_F(ChatClientTest, JoinsARoomAndSeesWhatEachSaysWithTheRealSender) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    // Stops the test before members[1] is read, and makes sure that two different accounts can
    // talk.
    ASSERT_GE(shared.members.size(), 2u);
    Account first = connect(sandbox, shared.members[0]);
    Account second = connect(sandbox, shared.members[1]);
    ASSERT_TRUE(client.runUntil([&] { return first.chat->isConnected() && second.chat->isConnected(); }));
    // The account's address is followed by the name of this connection; HasSubstr leaves room for
    // more text behind it.
    EXPECT_THAT(first.chat->boundJid(), HasSubstr(first.account.jid + "/test"));

    const Ref<ChatRoom> mine = first.chat->joinRoom(shared.jid, "First");
    const Ref<ChatRoom> theirs = second.chat->joinRoom(shared.jid, "Second");
    ASSERT_TRUE(client.runUntil([&] { return mine->isJoined() && theirs->isJoined(); }));
    EXPECT_NE(mine->affiliation(), Affiliation::None);
    EXPECT_NE(mine->affiliation(), Affiliation::Outcast);

    // Angle brackets, ampersand and quotes have a meaning in markup and must arrive as the same
    // characters.
    const std::string body = "Meet at <b>the gate</b> & bring \"stone\"";
    const auto id = first.chat->sendToRoom(shared.jid, body);
    ASSERT_TRUE(id);
    // The sender's own room holds the line at once, marked as pending, before the server has
    // answered.
    ASSERT_NE(mine->message(*id), nullptr);
    EXPECT_TRUE(mine->message(*id)->pending);
    ASSERT_TRUE(client.runUntil([&] { return !mine->message(*id)->pending && theirs->message(*id); }));
    // When the line comes back from the room it must settle the pending entry with the same id,
    // not add a second one.
    EXPECT_EQ(std::ranges::count(mine->messages(), *id, &ChatMessage::id), 1);
    const ChatMessage& heard = *theirs->message(*id);
    EXPECT_EQ(heard.body, body);
    // Whatever nick was asked for, each enters under the one that the game server keeps for them.
    EXPECT_EQ(heard.nick, nickOf(sandbox, shared.jid, shared.members[0], "First"));
    EXPECT_EQ(mine->nick(), heard.nick);
    EXPECT_EQ(heard.senderJid, first.account.jid);
    EXPECT_FALSE(heard.own);
    EXPECT_TRUE(mine->message(*id)->own);

    // A newcomer gets the history, stamped by the server.
    Account late = connect(sandbox, shared.members[1], "late");
    // This is the same member as second, on a separate connection, so one account is in the room
    // twice.
    const Ref<ChatRoom> history = late.chat->joinRoom(shared.jid, "Late");
    ASSERT_TRUE(client.runUntil([&] { return history->isJoined() && history->message(*id); }));
    EXPECT_TRUE(history->message(*id)->delayed);
    EXPECT_EQ(history->message(*id)->senderJid, first.account.jid);
    // The bound is far above zero or a time counted from the start of the process, so a missing or
    // local stamp would fail.
    EXPECT_GT(history->message(*id)->time, 1.7e9);

    // Private messages carry the address the server saw.
    std::vector<ChatMessage> privateMessages;
    // Subscribed before the message is sent, so that it cannot arrive unheard.
    const Connection listener =
        second.chat->privateMessage.connect([&](const ChatMessage& message) { privateMessages.push_back(message); });
    ASSERT_TRUE(first.chat->sendPrivate(second.account.jid, "psst"));
    ASSERT_TRUE(client.runUntil([&] { return !privateMessages.empty(); }));
    EXPECT_EQ(privateMessages[0].body, "psst");
    EXPECT_EQ(privateMessages[0].senderJid, first.account.jid);

    first.chat->leaveRoom(shared.jid);
    // The client forgets the room, but mine still refers to it and can be asked why it ended. An
    // empty refusal marks leaving by choice.
    ASSERT_TRUE(client.runUntil([&] { return !first.chat->room(shared.jid); }));
    EXPECT_EQ(mine->refusal(), "");
    EXPECT_FALSE(first.chat->sendToRoom(shared.jid, "gone"));
}

TEST_F(ChatClientTest, RefusesABadCredentialAndRoomsOfOthers) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_FALSE(shared.members.empty());
    Account wrong = connect(sandbox, shared.members[0]);
    ChatAccount forged = wrong.account;
    // Swaps the first character for a different one whatever it was, so the forged credential has
    // the right length and never equals the real one.
    forged.credential[0] = forged.credential[0] == '0' ? '1' : '0';
    // Announced ahead of the attempt that causes this log line.
    client.expectLog("refused the login");
    wrong.chat->connect(forged);
    ASSERT_TRUE(client.runUntil([&] { return wrong.chat->problem() == ChatProblem::LoginRefused; }));
    EXPECT_EQ(wrong.chat->state(), ChatState::NotConnected);
    EXPECT_FALSE(wrong.chat->sendPrivate("b1@x", "hi"));

    // An account outside the room's members is not let in.
    std::int64_t outsider = 0;
    // Looks through the rooms for an account that is not a member of the shared one. The last
    // match wins, as any will do, and 0 means that none was found.
    for (const auto& [jid, room] : sandbox.chatRooms().fields()) {
        for (const auto& [member, affiliation] : room["affiliations"_k].fields()) {
            const std::int64_t id = userIdOf(member);
            if (std::ranges::find(shared.members, id) == shared.members.end())
                outsider = id;
        }
    }
    ASSERT_NE(outsider, 0);
    Account stranger = connect(sandbox, outsider);
    bool left = false;
    const Ref<ChatRoom> room = stranger.chat->joinRoom(shared.jid, "Stranger");
    // Added after joinRoom has returned: the refusal comes in while runUntil runs, so the listener
    // is still in time for it.
    const Connection listener = room->left.connect([&] { left = true; });
    ASSERT_TRUE(client.runUntil([&] { return left; }));
    // The reason is read from the room object that the test kept, because the client itself has
    // dropped the room.
    EXPECT_EQ(room->refusal(), "registration-required");
    EXPECT_FALSE(stranger.chat->room(shared.jid));

    // Not a local link and not a secure one: the credential is not sent at all.
    const auto insecure = make<ChatClient>();
    insecure->connect({.url = "ws://chat.example.com/", .jid = "p1@example.com", .credential = "secret"});
    // Already set when connect returns, without the client having run in between.
    EXPECT_EQ(insecure->problem(), ChatProblem::InsecureLink);
}

TEST_F(ChatClientTest, KeepsContactsAndBlocksOnTheServer) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account first = connect(sandbox, shared.members[0]);
    // Only the address of the second member is needed; this test never connects that account.
    const std::string other = sandbox.chatAccount(shared.members[1])["jid"].text();
    ASSERT_TRUE(client.runUntil([&] { return first.chat->isConnected(); }));

    ASSERT_TRUE(first.chat->block(other));
    ASSERT_TRUE(first.chat->addContact(other, "Friend"));
    // The two requests are answered separately, so the wait covers both before the contact is
    // dereferenced.
    ASSERT_TRUE(client.runUntil([&] { return first.chat->isBlocked(other) && first.chat->contact(other); }));
    EXPECT_EQ(first.chat->contact(other)->name, "Friend");

    // Another connection of the account finds both as the server keeps them.
    Account again = connect(sandbox, shared.members[0], "again");
    ASSERT_TRUE(client.runUntil([&] { return again.chat->isBlocked(other) && again.chat->contact(other); }));

    ASSERT_TRUE(again.chat->unblock(other));
    ASSERT_TRUE(again.chat->removeContact(other));
    // The removal was asked for on one connection and must show on the other as well, which made
    // no request of its own.
    ASSERT_TRUE(client.runUntil(
        [&] { return !first.chat->isBlocked(other) && !first.chat->contact(other) && !again.chat->contact(other); }));
}

TEST_F(ChatClientTest, ComesBackAfterTheChatServerRestartsWithTheHistoryKept) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account first = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = first.chat->joinRoom(shared.jid, "First");
    ASSERT_TRUE(client.runUntil([&] { return room->isJoined(); }));
    const auto before = first.chat->sendToRoom(shared.jid, "before the restart");
    ASSERT_TRUE(before);
    ASSERT_TRUE(client.runUntil([&] { return !room->message(*before)->pending; }));

    // Passing true takes the chat server down and false lets it come up again; the sandbox itself
    // keeps running.
    sandbox.stopChat(true);
    ASSERT_TRUE(client.runUntil([&] { return !first.chat->isConnected(); }));
    EXPECT_EQ(first.chat->problem(), ChatProblem::LinkDown);
    // A line sent while the link is down gets no id, so the caller knows that it did not go out.
    EXPECT_FALSE(first.chat->sendToRoom(shared.jid, "while down"));
    sandbox.stopChat(false);
    // The test calls neither connect nor joinRoom again: the client has to log in and enter the
    // room by itself. The longer limit leaves time for that.
    ASSERT_TRUE(client.runUntil([&] { return first.chat->isConnected() && room->isJoined(); }, 60));
    // Entering again may bring the history once more, and a message already held must be matched
    // by its id, not doubled.
    EXPECT_EQ(std::ranges::count(room->messages(), *before, &ChatMessage::id), 1);
    const auto after = first.chat->sendToRoom(shared.jid, "after the restart");
    ASSERT_TRUE(after);
    ASSERT_TRUE(client.runUntil([&] { return !room->message(*after)->pending; }));

    // This account was not connected before the restart, so it can have the earlier line only from
    // what the server kept.
    Account second = connect(sandbox, shared.members[1]);
    const Ref<ChatRoom> theirs = second.chat->joinRoom(shared.jid, "Second");
    ASSERT_TRUE(client.runUntil([&] { return theirs->message(*before) && theirs->message(*after); }));
}

TEST_F(ChatClientTest, SpeaksWithAForeignClientInTheSameRoom) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account game = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = game.chat->joinRoom(shared.jid, "Game");
    ASSERT_TRUE(client.runUntil([&] { return room->isJoined(); }));

    const Value foreignAccount = sandbox.chatAccount(shared.members[1]);
    TemporaryDirectory folder;
    // The last two texts are the line that the program listens for and the one it answers with.
    ForeignClient foreign("foreign_chat_client.py",
                          {foreignAccount["jid"].text(), foreignAccount["credential"].text(),
                           foreignAccount["stream_port"].toString(), shared.jid, "Foreign", "hello foreign",
                           "hello game"},
                          folder.path() + "/foreign.out");
    // The program must be in the room before the game speaks, or it could miss the line it waits
    // for.
    ASSERT_TRUE(client.runUntil([&] { return foreign.output().find("joined") != std::string::npos; }, 30))
        << foreign.output();
    ASSERT_TRUE(game.chat->sendToRoom(shared.jid, "hello foreign"));
    // Searches again on each call, because the pointer leads into the room's list of messages and
    // that list grows while the client runs. It gives null until the answer is there.
    const auto answer = [&] {
        const auto found = std::ranges::find(room->messages(), "hello game", &ChatMessage::body);
        return found == room->messages().end() ? nullptr : &*found;
    };
    ASSERT_TRUE(client.runUntil([&] { return answer() != nullptr; })) << foreign.output();
    EXPECT_THAT(foreign.output(),
                HasSubstr("heard " + nickOf(sandbox, shared.jid, shared.members[0], "Game") + " hello foreign"));
    EXPECT_EQ(answer()->nick, nickOf(sandbox, shared.jid, shared.members[1], "Foreign"));
    // The foreign client claimed another sender; the room stamped the real one.
    EXPECT_EQ(answer()->senderJid, foreignAccount["jid"].text());
}

} // namespace
} // namespace veldrane::chat
