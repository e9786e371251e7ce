/*
 * Checks that the server side keeps the rules of a room whatever client a member uses: who may
 * enter, under which nick, who may manage the room, how long a line may be and how fast lines may
 * follow each other. The fixture starts a Python program with a member's real credential and an
 * act to perform, and waits until its output says "finished". The tests then compare that output
 * with what the game's own ChatClient sees. Two tests run a ChatServer of their own, so that they
 * can change the members of a room with setRooms while clients are connected.
 */
#include "framework/chat/ChatClient.h"

#include "framework/chat/SandboxChatFixture.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "sandbox/chat/ChatServer.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace veldrane::chat {
namespace {

using testing::HasSubstr;

/// What a player could try with their own chat credential in another client.
class HostileChatTest : public testing::Test {
protected:
    /// Runs the hostile client as that member of the room.
    std::unique_ptr<ForeignClient> hostile(const SharedRoom& room, std::int64_t member, const std::string& nick,
                                           const std::vector<std::string>& act) {
        // The address and credential are the member's real ones, so the login is valid and only
        // the acts that follow are put to the test.
        const Value account = sandbox.chatAccount(member);
        // The program takes its arguments by position: address, credential, port, room and nick,
        // then the act with its own arguments.
        std::vector<std::string> arguments{account["jid"].text(), account["credential"].text(),
                                           account["stream_port"].toString(), room.jid, nick};
        arguments.insert(arguments.end(), act.begin(), act.end());
        // The counter gives each run its own output file, so a wait for the second program cannot
        // be satisfied by the output of the first.
        return std::make_unique<ForeignClient>("hostile_chat_client.py", arguments,
                                               folder.path() + "/hostile" + std::to_string(++_runs) + ".out");
    }

    /// A hostile client is a Python program started afresh, whose start alone may take a minute on a loaded machine.
    bool finished(const ForeignClient& foreign) {
        // Keeps the game's client running during the wait, so its connections go on receiving what
        // the program sends.
        return client.runUntil([&] { return foreign.has("finished"); }, 240);
    }

    Ref<ChatRoom> enter(Account& account, const SharedRoom& room, const std::string& nick) {
        const Ref<ChatRoom> entered = account.chat->joinRoom(room.jid, nick);
        // Ends on either outcome: the room was entered, or it was refused and the client dropped
        // it. A caller therefore has to check isJoined itself.
        EXPECT_TRUE(client.runUntil([&] { return entered->isJoined() || !account.chat->room(room.jid); }));
        return entered;
    }

    // Must stay ahead of client, which holds its address and has to be destroyed first.
    SandboxProcess sandbox;
    TestClient client{{.game = true, .sandbox = &sandbox}};
    TemporaryDirectory folder;

private:
    int _runs = 0;
};

TEST_F(HostileChatTest, AMemberWhoPostsUnderTheSystemIdIsShownAsThemselvesAndTheirTextAsWritten) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account game = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = enter(game, shared, nickOf(sandbox, shared.jid, shared.members[0], "Game"));
    ASSERT_TRUE(room->isJoined());

    const auto foreign = hostile(shared, shared.members[1], "Hostile", {"system", "chat_kingdom"});
    ASSERT_TRUE(finished(*foreign)) << foreign->output();
    EXPECT_THAT(foreign->output(), HasSubstr("system said"));
    // Asks the room anew each time, since there is no message under this id until the posted line
    // arrives.
    const auto posted = [&] { return room->message("system_warning"); };
    ASSERT_TRUE(client.runUntil([&] { return posted() != nullptr; }));
    // The id is the sender's choice, but the address is not: it names the account that logged in.
    EXPECT_EQ(posted()->senderJid, sandbox.chatAccount(shared.members[1])["jid"].text());

    const auto rows = make<ChatRMLInterface>("kingdom");
    UlvMsgCellData row(*rows, nullptr, *posted());
    // An id that begins with "system" must not be enough to make the row a system line.
    EXPECT_FALSE(row.isAdminMessage);
    EXPECT_NE(row.taggedName, "System");
    EXPECT_EQ(row.msg_body, "chat_kingdom") << "a player's text is never looked up";
}

TEST_F(HostileChatTest, APlayersNickIsKeptForThemWhoeverAsksForItFirst) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    // theirs belongs to the first member, whose place is tried for; own belongs to the second,
    // whose credential the program uses.
    const std::string theirs = nickOf(sandbox, shared.jid, shared.members[0]);
    const std::string own = nickOf(sandbox, shared.jid, shared.members[1]);
    ASSERT_FALSE(theirs.empty());
    ASSERT_FALSE(own.empty());

    // This test has not yet connected the first member, so a conflict here comes from the nick
    // being kept for them and not from their being in the room.
    const auto foreign = hostile(shared, shared.members[1], theirs, {"nicks", theirs + "_", theirs + "__"});
    ASSERT_TRUE(finished(*foreign)) << foreign->output();
    EXPECT_THAT(foreign->output(), HasSubstr("refused join conflict"));
    // The second run takes the other way: it enters under a similar nick and then tries to change
    // to the kept one from inside.
    const auto again = hostile(shared, shared.members[1], theirs + "_", {"nicks", theirs});
    ASSERT_TRUE(finished(*again)) << again->output();
    EXPECT_THAT(again->output(), HasSubstr("joined"));
    EXPECT_THAT(again->output(), HasSubstr("refused " + theirs + " conflict"));

    // Whatever the other holds, the player enters under their own nick.
    Account game = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = enter(game, shared, theirs);
    ASSERT_TRUE(room->isJoined()) << room->refusal();
    EXPECT_EQ(room->nick(), theirs);
    // Waits until the other member is listed under their own nick before looking for the altered
    // one; an occupant list that is still empty would pass the next check without proving
    // anything.
    ASSERT_TRUE(client.runUntil([&] { return room->occupants().contains(own); }));
    EXPECT_FALSE(room->occupants().contains(theirs + "_"));
}

TEST_F(HostileChatTest, OnlyTheGameServerDecidesWhoIsInARoomAndHowItIsSetUp) {
    // The test needs a room with an owner, so the search is narrowed to rooms where some
    // affiliation says so.
    SharedRoom shared = findSharedRoom(sandbox, client, [](const Value& room) {
        for (const auto& [member, affiliation] : room["affiliations"_k].fields())
            if (affiliation.text() == "owner")
                return true;
        return false;
    });
    ASSERT_GE(shared.members.size(), 2u);
    const Value affiliations = sandbox.chatRooms()[shared.jid]["affiliations"];
    // Members are user ids while affiliations are keyed by address, so each id is turned into its
    // address for the lookup.
    const auto owner = std::ranges::find_if(shared.members, [&](std::int64_t member) {
        return affiliations[sandbox.chatAccount(member)["jid"].text()].text() == "owner";
    });
    ASSERT_NE(owner, shared.members.end());
    // Members are distinct, so one of the first two is certainly not the owner.
    const std::int64_t member = *owner == shared.members[0] ? shared.members[1] : shared.members[0];
    std::int64_t outsider = 0;
    // Looks for an account of another room that has no affiliation in this one; the last one found
    // is used.
    for (const auto& [jid, room] : sandbox.chatRooms().fields())
        for (const auto& [other, affiliation] : room["affiliations"_k].fields())
            if (!affiliations[other])
                outsider = userIdOf(other);
    ASSERT_NE(outsider, 0);

    const std::string nick = nickOf(sandbox, shared.jid, *owner, "Owner");
    // Acts with the owner's credential, the highest rank a player has in the room. The two
    // addresses are the account to let in and the member to ban.
    const auto foreign =
        hostile(shared, *owner, nick,
                {"admin", sandbox.chatAccount(outsider)["jid"].text(), sandbox.chatAccount(member)["jid"].text()});
    ASSERT_TRUE(finished(*foreign)) << foreign->output();
    // Each act must be refused by name, so one that went through or got no answer fails with its
    // own message.
    for (const std::string act : {"let in", "ban", "subject", "open", "leave", "destroy"})
        EXPECT_THAT(foreign->output(), HasSubstr("refused " + act + " forbidden")) << act;

    // The program's output shows just the replies it got. Entering with real clients shows that
    // nothing changed behind them: the outsider is still shut out, the member to be banned still
    // gets in, and the owner and the subject are as before.
    Account stranger = connect(sandbox, outsider);
    const Ref<ChatRoom> refused = enter(stranger, shared, "Stranger");
    EXPECT_FALSE(refused->isJoined());
    EXPECT_EQ(refused->refusal(), "registration-required");
    Account banned = connect(sandbox, member);
    EXPECT_TRUE(enter(banned, shared, nickOf(sandbox, shared.jid, member, "Member"))->isJoined());
    Account leader = connect(sandbox, *owner, "again");
    const Ref<ChatRoom> kept = enter(leader, shared, nick);
    ASSERT_TRUE(kept->isJoined());
    EXPECT_EQ(kept->affiliation(), Affiliation::Owner);
    EXPECT_NE(kept->subject(), "Taken over");
}

TEST_F(HostileChatTest, WhomTheGameServerTakesOutOfARoomOrWhoseRoomItDropsIsPutOut) {
    TemporaryDirectory state;
    // A server of the test's own, with a fresh folder for its state, lets the test play the game
    // server and decide about the rooms itself.
    sandbox::ChatServer server(state.path(), platform::findInstallDirectory() + "/sandbox/chat", 0, 0);
    const std::string roomJid = server.roomJid("alliance.900");
    // Builds the complete set of rooms for the given member ids. Without members there is no room
    // in it at all, which is how a disbanded alliance looks to the server.
    const auto roomsOf = [&](const std::vector<int>& members) {
        Value affiliations = Value::map();
        for (const int id : members)
            affiliations.set(server.jidOf(id, false), "member");
        Value rooms = Value::map();
        if (!members.empty())
            rooms.set(roomJid, {{"name", "Owls"}, {"affiliations", affiliations}});
        return rooms;
    };
    const auto account = [&](int id) {
        Account made{.account = {.url = server.url(),
                                 .jid = server.jidOf(id, false),
                                 .credential = server.credentialOf(id, false),
                                 .resource = "test"}};
        // The login is not awaited here; enter, called later, runs the client until the room has
        // answered.
        made.chat->connect(made.account);
        return made;
    };
    server.setRooms(roomsOf({1, 2}));
    Account first = account(1);
    Account second = account(2);
    const SharedRoom shared{roomJid, {1, 2}};
    ASSERT_TRUE(enter(first, shared, "One")->isJoined());
    const Ref<ChatRoom> theirs = enter(second, shared, "Two");
    ASSERT_TRUE(theirs->isJoined());

    // The second account is sitting in the room when the new list leaves it out. It has to be put
    // out without asking for anything, and a new attempt to enter must fail.
    server.setRooms(roomsOf({1}));
    ASSERT_TRUE(client.runUntil([&] { return !second.chat->room(roomJid); }));
    // Being put out leaves a reason, whereas leaving by choice leaves the refusal empty.
    EXPECT_NE(theirs->refusal(), "");
    EXPECT_FALSE(enter(second, shared, "Two")->isJoined());

    // An alliance disbanded: its room keeps no one.
    server.setRooms(roomsOf({}));
    ASSERT_TRUE(client.runUntil([&] { return !first.chat->room(roomJid); }));
    EXPECT_FALSE(enter(first, shared, "One")->isJoined());
}

TEST_F(HostileChatTest, ARoomTakesNoLongerLineThanThePlayersInputAllows) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account game = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = enter(game, shared, nickOf(sandbox, shared.jid, shared.members[0], "Game"));
    ASSERT_TRUE(room->isJoined());

    // 500 is the longest line accepted and 501 the shortest refused, so the pair fixes the limit
    // exactly. The line of 100000 shows that a far longer one gets the same answer.
    const auto foreign = hostile(shared, shared.members[1], "Hostile", {"say", "500", "501", "100000"});
    ASSERT_TRUE(finished(*foreign)) << foreign->output();
    EXPECT_THAT(foreign->output(), HasSubstr("500 said"));
    EXPECT_THAT(foreign->output(), HasSubstr("501 refused not-acceptable too-long"));
    EXPECT_THAT(foreign->output(), HasSubstr("100000 refused not-acceptable too-long"));
    // Waits for the line of 500 first; on a room that has received nothing yet, the check for
    // longer lines below would pass without meaning.
    ASSERT_TRUE(client.runUntil([&] {
        return std::ranges::any_of(room->messages(), [](const ChatMessage& heard) { return heard.body.size() == 500; });
    }));
    EXPECT_FALSE(
        std::ranges::any_of(room->messages(), [](const ChatMessage& heard) { return heard.body.size() > 500; }));
}

TEST_F(HostileChatTest, APlayerWhoSendsTooFastIsToldSoAndTheRestAreNotDelivered) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account game = connect(sandbox, shared.members[0]);
    const Ref<ChatRoom> room = enter(game, shared, nickOf(sandbox, shared.jid, shared.members[0], "Game"));
    ASSERT_TRUE(room->isJoined());

    const auto foreign = hostile(shared, shared.members[1], "Hostile", {"flood", "500"});
    ASSERT_TRUE(finished(*foreign)) << foreign->output();
    const std::string output = foreign->output();
    // The position marks where sscanf starts to read, and the search for the reason further down
    // looks only at the text from there on.
    const std::size_t at = output.find("delivered ");
    ASSERT_NE(at, std::string::npos) << output;
    int delivered = 0, refused = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "delivered %d refused %d", &delivered, &refused), 2);
    // The pace depends on time, so these are bounds and not exact counts: of 500 lines, at most 10
    // go through and at least 490 are refused.
    EXPECT_LE(delivered, 10);
    EXPECT_GE(refused, 490);
    EXPECT_THAT(output.substr(at), HasSubstr("too-fast"));
    // Lets lines that are still on their way come in, so that the count below does not miss them.
    client.frames(10);
    EXPECT_LE(std::ranges::count_if(room->messages(), [](const ChatMessage& heard) { return !heard.own; }), 10);

    // The game's own client learns why its message did not go.
    std::vector<std::string> sent;
    // Sends eight lines without running the client in between, so they go out as one burst. Each
    // id can be dereferenced because the room is joined.
    for (int n = 0; n < 8; ++n)
        sent.push_back(*game.chat->sendToRoom(shared.jid, "quick " + std::to_string(n)));
    // A refusal ends the pending state as well, so the wait covers both outcomes and failed tells
    // them apart.
    ASSERT_TRUE(client.runUntil(
        [&] { return std::ranges::none_of(sent, [&](const std::string& id) { return room->message(id)->pending; }); }));
    // Looks at the last line of the burst, which is the one most surely beyond the pace.
    const ChatMessage* last = room->message(sent.back());
    EXPECT_TRUE(last->failed);
    EXPECT_EQ(last->error, "too-fast");
}

/// The pace holds for every kind of stanza that one member can make reach the others, not only for lines with a body.
TEST_F(HostileChatTest, EveryKindOfStanzaThatReachesOthersKeepsThePace) {
    const SharedRoom shared = findSharedRoom(sandbox, client);
    ASSERT_GE(shared.members.size(), 2u);
    Account game = connect(sandbox, shared.members[0]);
    const std::string gameNick = nickOf(sandbox, shared.jid, shared.members[0], "Game");
    const Ref<ChatRoom> room = enter(game, shared, gameNick);
    ASSERT_TRUE(room->isJoined());
    constexpr int kCount = 300;
    // Presence goes last: once its pace is spent, the next client could not even enter the room.
    for (const char* kind : {"bare", "correction", "private", "query", "presence"}) {
        // Names the kind in each failure below, as the checks are the same for all five.
        SCOPED_TRACE(kind);
        // A new run for each kind keeps its counts apart from the others.
        const auto foreign =
            hostile(shared, shared.members[1], "Hostile", {"burst", kind, std::to_string(kCount), gameNick});
        ASSERT_TRUE(finished(*foreign)) << foreign->output();
        const std::string output = foreign->output();
        // The search text includes the kind; the same number of characters is skipped before
        // sscanf, whose pattern begins at the space after it.
        const std::size_t at = output.find(std::string(kind) + " delivered ");
        ASSERT_NE(at, std::string::npos) << output;
        int delivered = 0, refused = 0;
        ASSERT_EQ(
            std::sscanf(output.c_str() + at + std::strlen(kind), " delivered %d refused %d", &delivered, &refused), 2)
            << output;
        // Of 300 stanzas at most 12 may pass, and at least 288 must be answered with a refusal, so
        // dropping them silently would fail too.
        EXPECT_LE(delivered, 12) << output;
        EXPECT_GE(refused, kCount - 12) << output;
    }
}

/// A member taken out of a room loses its archive as the game server says so, not a moment later.
TEST_F(HostileChatTest, AMemberTakenOutOfARoomCannotReadItsArchiveOnceTheGameServerHasSaidSo) {
    TemporaryDirectory state;
    sandbox::ChatServer server(state.path(), platform::findInstallDirectory() + "/sandbox/chat", 0, 0);
    const std::string roomJid = server.roomJid("alliance.901");
    // Always lists the room, because here it stays and only its members change.
    const auto roomsOf = [&](const std::vector<int>& members) {
        Value affiliations = Value::map();
        for (const int id : members)
            affiliations.set(server.jidOf(id, false), "member");
        return Value{{roomJid, {{"name", "Owls"}, {"affiliations", affiliations}}}};
    };
    server.setRooms(roomsOf({1, 2}));
    // Puts a line into the archive before anyone joins, so that there is something to withhold.
    server.say(roomJid, server.jidOf(1, false), "One", "before the leaving");
    // The file does not exist yet. Once it appears, the program, which has joined by then, goes on
    // to ask for the archive.
    const std::string trigger = folder.path() + "/left";
    const ForeignClient foreign("hostile_chat_client.py",
                                {server.jidOf(2, false), server.credentialOf(2, false),
                                 std::to_string(server.streamPort()), roomJid, "Two", "archive", trigger},
                                folder.path() + "/archive.out");
    ASSERT_TRUE(client.runUntil([&] { return foreign.has("joined"); }, 240)) << foreign.output();

    // The order matters: the member is taken out first and the file is written right after, with
    // no wait in between. Written earlier, it could let the program read the archive while still a
    // member; a wait would hide a removal that takes effect late.
    server.setRooms(roomsOf({1}));
    ASSERT_TRUE(platform::files::write(trigger, "left"));
    ASSERT_TRUE(client.runUntil([&] { return foreign.has("finished"); }, 60)) << foreign.output();
    EXPECT_THAT(foreign.output(), HasSubstr("archive refused"));
}

} // namespace
} // namespace veldrane::chat
