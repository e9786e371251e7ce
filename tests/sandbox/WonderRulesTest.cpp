#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Wonders.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// Two players of the sample kingdom, without bots, who rally on the wonder of the province they settle in.
class WonderRulesTest : public testing::Test {
protected:
    WonderRulesTest() {
        rules = allRules();
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/set"] = [](Call& call) {
            call.player.set(call.text("table"), call.text("key"), call.json("record"));
            return Value();
        };
        rules.actions["test/wonder"] = [](Call& call) {
            const Value wonder = call.kingdom.record("wonder", "1");
            return Value{
                {"wonder", wonder},
                {"tile", call.kingdom.record("tile", wonder["province_id"].text() + "." + wonder["chunk_id"].text() +
                                                         "." + wonder["tile_id"].text())},
                {"ruler", call.kingdom.record("realm", "rulers")["1"]}};
        };
        rules.actions["test/owned"] = [](Call& call) {
            return Wonders::ownedBy(call, Alliances::allianceOf(call, call.player.id())["id"].integer());
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    Value records(int userId, const char* classKey) { return server->savedPlayer(userId)["records"][classKey]; }
    Value wonder() { return dataOf(call("one", "test/wonder")); }

    /// How many events of each name the player's session has been sent.
    std::map<std::string, int> eventCounts(const std::string& who) {
        const Value messages = call(who, "test/noop");
        std::map<std::string, int> counts;
        for (std::size_t i = 1; i < messages.size(); ++i)
            if (messages.at(i)["type"] == "event")
                ++counts[messages.at(i)["content"]["name"].text()];
        return counts;
    }

    void giveSwordsmen(const std::string& who, double count) {
        ASSERT_EQ(
            errorOf(
                call(who, "test/set",
                     {{"table", "city_unit"}, {"key", "1.1"}, {"record", json::encode(Value{{"unit_count", count}})}})),
            "");
    }

    /// The player's rally on the wonder with that many swordsmen, gathering for a minute: the refusal, or "".
    std::string rally(const std::string& who, double swordsmen) {
        const Value tile = wonder()["tile"];
        return errorOf(call(who, "alliancewar/declare_war",
                            {{"province_id", tile["province_id"]},
                             {"chunk_id", tile["chunk_id"]},
                             {"tile_id", tile["tile_id"]},
                             {"rally_time_option", 6},
                             {"troops", json::encode(Value{{"1", swordsmen}})}}));
    }

    /// Moves the clock on until the player's rally has gathered, marched and fought.
    void fightOut(const std::string& who) {
        for (int i = 0; i < 200 && !dataOf(call(who, "alliancewar/get_war_list"))["1"].empty(); ++i) {
            clock += 30;
            server->tick();
        }
        ASSERT_TRUE(dataOf(call(who, "alliancewar/get_war_list"))["1"].empty()) << "the rally is over";
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    double clock = 1'800'000'000;
};

TEST_F(WonderRulesTest, ARallyThatBeatsTheGuardTakesTheWonderAndCrownsItsLeaderUntilAnotherAllianceTakesIt) {
    EXPECT_EQ(rally("one", 10), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Spire Guard"}, {"tag", "SPG"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");

    // Too few to beat the guard: the wonder stays unheld and nobody is crowned.
    ASSERT_EQ(rally("one", 20), "");
    fightOut("one");
    EXPECT_EQ(wonder()["wonder"]["alliance_id"].integer(0), 0);
    EXPECT_TRUE(records(1, "provincetitle").empty());

    giveSwordsmen("one", 600);
    ASSERT_EQ(rally("one", 600), "");
    fightOut("one");
    const Value taken = wonder();
    EXPECT_GT(taken["wonder"]["alliance_id"].integer(0), 0);
    EXPECT_EQ(taken["tile"]["alliance_tag"], "SPG");
    EXPECT_EQ(taken["ruler"]["king_user_id"], 1);
    EXPECT_EQ(records(1, "provincetitle")["1.118"]["uid"], "wb_king");
    std::map<std::string, int> told = eventCounts("one");
    EXPECT_EQ(told["EVENT_EMPIRE_TITLE_CHANGED"], 1);
    EXPECT_EQ(told["EVENT_ALLIANCE_RECEIVED_KINGSHIP"], 1);
    EXPECT_EQ(told["EVENT_ALLIANCE_WONDER_ADD_NEW"], 1);
    const Value owned = dataOf(call("one", "test/owned"));
    ASSERT_EQ(owned.size(), 1u) << "the alliance's record lists the wonder";
    EXPECT_EQ(owned.at(0)["province_id"], 1);
    EXPECT_EQ(owned.at(0)["protection_end_time"], taken["tile"]["protection_end_time"]);
    const Value province = records(1, "Province")["1"];
    EXPECT_EQ(province["alliance_tag"], "SPG") << "the realm shows the ruling alliance";

    // The holder's own alliance rallies on it no more, and another waits out the shield it raised.
    EXPECT_EQ(rally("one", 10), "marchcontroller_invalid_target");
    giveSwordsmen("two", 600);
    EXPECT_EQ(rally("two", 600), "alliancewar_error_wonder_protected");
    clock = taken["tile"]["protection_end_time"].number() + 1;
    ASSERT_EQ(rally("two", 600), "");
    fightOut("two");
    EXPECT_EQ(wonder()["tile"]["alliance_tag"], "OWL");
    EXPECT_EQ(wonder()["ruler"]["king_user_id"], 2);
    EXPECT_TRUE(records(1, "provincetitle").empty()) << "the king before loses the title";
    // The session's events run on from the crowning: one more tells the king before that its title is gone.
    const int crowned = told["EVENT_EMPIRE_TITLE_CHANGED"];
    told = eventCounts("one");
    EXPECT_EQ(told["EVENT_EMPIRE_TITLE_CHANGED"], crowned + 1);
    EXPECT_EQ(told["EVENT_ALLIANCE_WONDER_REMOVE_NEW"], 1) << "the alliance before hears that it lost the wonder";
    EXPECT_EQ(records(2, "provincetitle")["1.118"]["title_id"], 118);
    // The king before is told by mail that its reign is over, and who took the wonder; the new king is not.
    const auto reignEnded = [&](const std::string& who) {
        std::vector<Value> found;
        const Value box = dataOf(call(who, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        for (const Value message : box["message_list"].items())
            for (const Value attachment : message["attachments"].items())
                if (attachment["report_type"].integer() == 7)
                    found.push_back(json::decode(attachment["payload"].text()).value_or(Value()));
        return found;
    };
    const std::vector<Value> ended = reignEnded("one");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["title"], "wonder_title_king");
    EXPECT_EQ(ended[0]["alliance_tag"], "OWL");
    EXPECT_EQ(ended[0]["held_since"].number(), taken["ruler"]["won_ts"].number());
    EXPECT_EQ(ended[0]["location"]["province_id"], 1);
    EXPECT_TRUE(reignEnded("two").empty());
}

/// A rally whose alliance has taken the wonder while it was on its way, by a rally of another member, turns home whole:
/// it does not fight the wonder's guard again, nor crown its own leader over the king of its alliance.
TEST_F(WonderRulesTest, ARallyOnAWonderThatItsAllianceTookMeanwhileGoesHomeWhole) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Spire Guard"}, {"tag", "SPG"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "SPG"}})), "");
    giveSwordsmen("one", 600);
    giveSwordsmen("two", 600);
    ASSERT_EQ(rally("one", 600), "");
    clock += 30;
    ASSERT_EQ(rally("two", 600), "");
    fightOut("one");
    ASSERT_EQ(wonder()["ruler"]["king_user_id"], 1);
    fightOut("two");
    EXPECT_EQ(wonder()["ruler"]["king_user_id"], 1) << "the alliance's king stays";
    EXPECT_EQ(wonder()["tile"]["alliance_tag"], "SPG");
    for (int i = 0; i < 200 && records(2, "army").isTable() && !records(2, "army").empty(); ++i) {
        clock += 30;
        server->tick();
    }
    EXPECT_EQ(records(2, "city_unit")["1.1"]["unit_count"].number(), 600) << "no swordsman fell";
}

} // namespace
} // namespace veldrane::sandbox
