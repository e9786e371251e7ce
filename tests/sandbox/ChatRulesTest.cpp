#include "platform/app/Process.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace veldrane::sandbox {
namespace {

/// Two players of the sample kingdom, without bots, with the chat server beside the game server.
class ChatRulesTest : public testing::Test {
protected:
    ChatRulesTest() {
        rules = allRules();
        addChatRules(rules, chat);
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two", "three"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    std::string errorOf(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params).at(0)["content"]["error"].text();
    }

    /// The address of the room of the alliance that the test founds.
    std::string allianceRoomJid() {
        for (const auto& [jid, room] : chat.rooms().fields())
            if (std::string_view(jid).starts_with("alliance") && room["name"_k] == "Night Owls")
                return std::string(jid);
        return {};
    }

    /// Who the chat server lets into the room of the alliance that the test founds, by chat address.
    Value allianceRoom() {
        for (const auto& [jid, room] : chat.rooms().fields())
            if (std::string_view(jid).starts_with("alliance") && room["name"_k] == "Night Owls")
                return room["affiliations"_k];
        return Value::map();
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    ChatServer chat{state.path(), platform::findInstallDirectory() + "/sandbox/chat", 0, 0};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    double clock = 1'800'000'000;
};

/// Whoever leaves an alliance, or is sent out of it, is out of its room by the time the call is answered, with no
/// tick of the kingdom between.
TEST_F(ChatRulesTest, OneWhoLeavesAnAllianceIsOutOfItsRoomAsTheCallIsAnswered) {
    ASSERT_EQ(errorOf("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("one", "chat/get_user_info"), "");
    const std::string two = chat.jidOf(2, false);
    const std::string three = chat.jidOf(3, false);
    ASSERT_TRUE(allianceRoom()[two].isPresent());
    ASSERT_TRUE(allianceRoom()[three].isPresent());

    ASSERT_EQ(errorOf("two", "alliance/leave_alliance"), "");
    EXPECT_FALSE(allianceRoom()[two].isPresent());
    ASSERT_EQ(errorOf("one", "alliance/kick_member", {{"member_id", 3}}), "");
    EXPECT_FALSE(allianceRoom()[three].isPresent());
    EXPECT_TRUE(allianceRoom()[chat.jidOf(1, false)].isPresent());
}

/// A report keeps the line as the room's archive holds it: the reporter names which line and whose, and the game reads
/// what was said there, so a client cannot put words in another player's mouth or report a line no one said.
TEST_F(ChatRulesTest, AReportKeepsTheLineThatTheRoomHeardNotTheReportersWord) {
    ASSERT_EQ(errorOf("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}}), "");
    ASSERT_EQ(errorOf("one", "chat/get_user_info"), "");
    const std::string room = allianceRoomJid();
    ASSERT_FALSE(room.empty());
    const std::string two = chat.jidOf(2, false);
    const std::string three = chat.jidOf(3, false);
    chat.say(room, two, "Two", "See you at dawn", "line-1");
    chat.say(room, three, "Three", "Bring the rams", "line-2");

    const auto report = [&](const std::string& id, const std::string& jid) {
        return errorOf("one", "chat/report_message",
                       {{"room_jid", room}, {"message_id", id}, {"reported_jid", jid}, {"body", "a forged insult"}});
    };
    struct Case {
        const char* id;
        std::string jid;
        const char* error;
    };
    for (const Case& tried :
         {Case{"line-1", three, "chat_report_unknown_sender"}, Case{"line-9", two, "chat_report_unknown_sender"},
          Case{"line-1", two, ""}, Case{"line-2", three, ""}})
        EXPECT_EQ(report(tried.id, tried.jid), tried.error) << tried.id << " of " << tried.jid;

    std::map<std::string, std::string> kept;
    server->change(1, [&](Call& call) {
        for (const Value& record : call.kingdom.records("chat_report"))
            kept[record["message_id"_k].text()] =
                std::to_string(record["reported_id"_k].integer()) + ": " + record["body"_k].text();
    });
    EXPECT_EQ(kept,
              (std::map<std::string, std::string>{{"line-1", "2: See you at dawn"}, {"line-2", "3: Bring the rams"}}));
}

} // namespace
} // namespace veldrane::sandbox

namespace veldrane::sandbox {
namespace {

/// The day's loyalty from the alliance's chat keeps to its action count as the free summon does: its limit in each
/// window, each after its cooldown, and a new window frees both.
TEST_F(ChatRulesTest, TheLoyaltyChatKeepsItsLimitAndCooldownWithinEachWindow) {
    ASSERT_EQ(errorOf("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}}), "");
    for (Value row : content.sheet("ActionCount").items())
        if (row["uid"] == "alliance_increase_loyalty_chat_action") {
            row.set("limit", 2);
            row.set("cooldown", 600);
        }
    const auto raise = [&] { return errorOf("one", "alliance/increase_alliance_loyalty_chat_count"); };
    EXPECT_EQ(raise(), "");
    clock += 60;
    EXPECT_EQ(raise(), "alliance_loyalty_chat_used") << "within the cooldown";
    clock += 600;
    EXPECT_EQ(raise(), "") << "after the cooldown";
    clock += 3600;
    EXPECT_EQ(raise(), "alliance_loyalty_chat_used") << "the window's limit is reached";
    clock += 86400;
    EXPECT_EQ(raise(), "") << "the next window";
}

} // namespace
} // namespace veldrane::sandbox
