#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// Whom an act is aimed at, as the kingdom sees them when it is sent, and what changes while it is on its way.
enum class Target { Self, Ally, NewPlayer, Truce, Stranger, Bot, JoinsInFlight, TruceInFlight };
constexpr Target kTargets[] = {Target::Self,     Target::Ally, Target::NewPlayer,     Target::Truce,
                               Target::Stranger, Target::Bot,  Target::JoinsInFlight, Target::TruceInFlight};

const char* nameOf(Target target) {
    switch (target) {
    case Target::Self: return "the player's own city";
    case Target::Ally: return "an alliance-mate";
    case Target::NewPlayer: return "a new player under its shield";
    case Target::Truce: return "a city under a truce";
    case Target::Stranger: return "a stranger";
    case Target::Bot: return "a bot";
    case Target::JoinsInFlight: return "a stranger who joins the alliance in flight";
    case Target::TruceInFlight: return "a stranger who raises a truce in flight";
    }
    return "";
}

/// One act that a player aims at another's city, through the client's own request, and the report by which its
/// sender learns that it landed.
constexpr int kBots = 4;

enum class Kind { Attack, Scout, Rally, TroopMissile, ShieldBreaker, BattleMark };
struct Act {
    Kind kind;
    const char* name;
    std::string ownRefusal;
    /// The report that the sender gets when the act lands; 0 for an act that does not travel.
    int landedReport;
    /// A shield breaker gets through a truce.
    bool breaksTruces = false;
};

const Act kAttack{Kind::Attack, "an army's attack", "marchcontroller_invalid_target", 38};
const Act kScout{Kind::Scout, "a scout", "marchcontroller_invalid_target", 2};
const Act kRally{Kind::Rally, "a rally", "marchcontroller_invalid_target", 38};
const Act kTroopMissile{Kind::TroopMissile, "the troop missile", "missile_invalid_target_tile_type", 65};
const Act kShieldBreaker{Kind::ShieldBreaker, "the shield breaker", "missile_invalid_target_tile_type", 65, true};
const Act kBattleMark{Kind::BattleMark, "a battle mark", "battle_mark_error_own_alliance", 0};

void PrintTo(const Act& act, std::ostream* out) {
    *out << act.name;
}

/// The sample kingdom with seven clients and its bots: the first aims every act, the others stand in each state that
/// a target may be in. The clock is in the test's hand, and the developer tools skip the silo's waits.
class HostileActsTest : public testing::TestWithParam<Act> {
protected:
    HostileActsTest() {
        rules.actions["test/age"] = [](Call& call) {
            call.player.set("user", std::to_string(call.player.id()),
                            {{"install_ts", call.now - kNewPlayerShield - 1}});
            return Value();
        };
        rules.actions["test/truce"] = [](Call& call) {
            startBuff(call, "buff_truce", 7 * 86400);
            return Value();
        };
        // What the kingdom's policy says of an act by the caller on that player, for the acts that the sample
        // holds no request for: a missile that brings items, an attack on an army in the field.
        rules.actions["test/policy"] = [](Call& call) {
            const Player* target = call.kingdom.player(call.integer("target"));
            if (!target)
                return Value("no such player");
            const HostileAim aim{.act = static_cast<HostileAct>(call.integer("act")),
                                 .atArmy = call.params["at_army"].truthy()};
            return Value(hostileActRefused(call, *target, aim).value_or(""));
        };
        rules.actions["test/stock"] = [](Call& call) {
            giveItems(call, "pi_speedup_1m", 100);
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = kBots, .paused = true, .developerRequests = true});
        for (const char* name : {"one", "two", "three", "four", "five", "six", "seven"})
            sessions.push_back(logIn(name));
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            if (i != 2)
                call(sessions[i], "test/age");
        }
        call(sessions[0], "test/stock");
        call(sessions[0], "city/grant_building_from_slot", {{"slot_id", 33}});
        EXPECT_EQ(errorOf(call(sessions[0], "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
        EXPECT_EQ(errorOf(call(sessions[1], "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
        call(sessions[3], "test/truce");
    }

    std::string logIn(const std::string& name) {
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }
    static Value at(const Place& place, Value params = Value::map()) {
        params.set("province_id", place.province);
        params.set("chunk_id", place.chunk);
        params.set("tile_id", place.tile);
        return params;
    }
    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }

    /// The player who stands in that state: the clients by the order of their logging in, and the bot nearest the
    /// first client.
    int idOf(Target target) {
        switch (target) {
        case Target::Self: return 1;
        case Target::Ally: return 2;
        case Target::NewPlayer: return 3;
        case Target::Truce: return 4;
        case Target::Stranger: return 5;
        case Target::JoinsInFlight: return 6;
        case Target::TruceInFlight: return 7;
        case Target::Bot: break;
        }
        const Place home = cityOf(1);
        int nearest = 0;
        int best = 0;
        for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + kBots; ++bot) {
            const Place place = cityOf(bot);
            const int tiles = distance(pointOf(place), pointOf(home));
            if (place.province == home.province && (nearest == 0 || tiles < best)) {
                nearest = bot;
                best = tiles;
            }
        }
        return nearest;
    }

    int reportsOfType(int type) {
        int count = 0;
        const Value box = dataOf(call(sessions[0], "email/get_message_set", {{"mailbox_id", 2}, {"limit", 200}}));
        for (const Value message : box["message_list"].items())
            for (const Value attachment : message["attachments"].items())
                count += attachment["report_type"].integer() == type ? 1 : 0;
        return count;
    }

    bool underTruce(int id) {
        for (const auto& [key, record] : records(id, "citybuff").fields())
            if (record["buff_id"].integer() == 1 && record["end_time"].number() > now)
                return true;
        return false;
    }

    /// Sends the act at the player's city, with what the client sends for it.
    Value send(const Act& act, int targetId) {
        const Place city = cityOf(targetId);
        const std::string troops = json::encode(Value{{"1", 1}});
        if (act.kind == Kind::Attack)
            return call(sessions[0], "march/attack", at(city, {{"troops", troops}}));
        if (act.kind == Kind::Scout)
            return call(sessions[0], "march/scout", at(city));
        if (act.kind == Kind::Rally)
            return call(sessions[0], "alliancewar/declare_war", at(city, {{"troops", troops}}));
        if (act.kind == Kind::BattleMark)
            return call(sessions[0], "alliance_battle_mark/add_battle_mark",
                        {{"marked_user_id", targetId},
                         {"marked_empire_id", 1},
                         {"marked_city_id", 1},
                         {"marked_province_id", city.province},
                         {"marked_chunk_id", city.chunk},
                         {"marked_tile_id", city.tile}});
        const int missile = act.kind == Kind::ShieldBreaker ? 3 : 1;
        call(sessions[0], "missile/missile_finish_cooldown", {{"slot_id", 1}});
        EXPECT_EQ(errorOf(call(sessions[0], "missile/prepare", {{"slot_id", 1}, {"missile_id", missile}})), "");
        EXPECT_EQ(errorOf(call(sessions[0], "missile/missile_ready", {{"slot_id", 1}})), "");
        const Value sent = call(sessions[0], "missile/launch", at(city, {{"slot_id", 1}}));
        // A missile that did not fly leaves the silo as it was, for the next case.
        if (!errorOf(sent).empty())
            call(sessions[0], "missile/cancel", {{"slot_id", 1}});
        return sent;
    }

    /// Lets every march, rally and flight of the first client land and come home.
    void land() {
        for (int round = 0; round < 8 && !records(1, "army").empty(); ++round) {
            now += 1800;
            server->tick();
            call(sessions[0], "city/noop");
        }
        EXPECT_TRUE(records(1, "army").empty()) << "every act came home";
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::vector<std::string> sessions;
};

/// Every act that one player aims at another's city is refused where the client offers it not, with the client's
/// own words, and weighed again when it lands: a target that joined the sender's alliance or raised a truce on the way
/// is spared, but a shield breaker gets through the truce that it was sent to break.
TEST_P(HostileActsTest, EachActIsRefusedOrSparedByOnePolicyAtSendAndAtLanding) {
    const Act& act = GetParam();
    int tried = 0;
    int refused = 0;
    int spared = 0;
    for (const Target target : kTargets) {
        SCOPED_TRACE(std::string(act.name) + " on " + nameOf(target));
        const int id = idOf(target);
        ASSERT_GT(id, 0);
        const bool mark = act.landedReport == 0;
        // A mark does not travel: nothing changes on its way. Each member places only so many.
        if (mark && (target == Target::JoinsInFlight || target == Target::TruceInFlight))
            continue;
        std::string refusal;
        if (target == Target::Self || target == Target::Ally)
            refusal = act.ownRefusal;
        else if (!mark && (target == Target::NewPlayer || (target == Target::Truce && !act.breaksTruces)))
            refusal = "world_target_under_truce";
        const bool spares =
            !mark && (target == Target::JoinsInFlight || (target == Target::TruceInFlight && !act.breaksTruces));

        const int reportsBefore = mark ? 0 : reportsOfType(act.landedReport);
        const Value sent = send(act, id);
        ++tried;
        EXPECT_EQ(errorOf(sent), refusal);
        if (!refusal.empty()) {
            ++refused;
            EXPECT_TRUE(records(1, "army").empty()) << "nothing went out";
            continue;
        }
        if (mark)
            continue;
        if (target == Target::JoinsInFlight)
            ASSERT_EQ(errorOf(call(sessions[5], "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
        if (target == Target::TruceInFlight)
            call(sessions[6], "test/truce");
        land();
        const bool landed = reportsOfType(act.landedReport) > reportsBefore;
        EXPECT_EQ(landed, !spares);
        spared += spares ? 1 : 0;
        if (act.breaksTruces && (target == Target::Truce || target == Target::TruceInFlight))
            EXPECT_FALSE(underTruce(id)) << "the shield breaker ended the truce";
    }
    RecordProperty("tried", tried);
    RecordProperty("refused_at_send", refused);
    RecordProperty("spared_at_landing", spared);
    std::printf("%s: %d tried, %d refused at send, %d spared at landing\n", act.name, tried, refused, spared);
}

/// A mark stands where the marked city stands and is keyed by the ids as numbers: the tile that the client sends
/// changes neither, and another spelling of an id is refused, not read as its number.
using BattleMarkTargetTest = HostileActsTest;
TEST_F(BattleMarkTargetTest, AMarkStandsAtTheMarkedCityAndOneCityHasOneMark) {
    const Place city = cityOf(5);
    const auto mark = [&](const char* user, const char* empire) {
        return errorOf(call(sessions[0], "alliance_battle_mark/add_battle_mark",
                            {{"marked_user_id", user},
                             {"marked_empire_id", empire},
                             {"marked_city_id", 1},
                             {"marked_province_id", city.province},
                             {"marked_chunk_id", city.chunk},
                             {"marked_tile_id", city.tile + 1}}));
    };
    EXPECT_EQ(mark("05", "1"), "Malformed marked_user_id param");
    EXPECT_EQ(mark("5", "01"), "Malformed marked_empire_id param");
    for (int time = 0; time < 2; ++time)
        ASSERT_EQ(mark("5", "1"), "") << time;
    int marks = 0;
    for (const auto& [key, mark] : records(1, "AllianceBattleMark").fields()) {
        ++marks;
        EXPECT_TRUE(key.ends_with(".5.1.1")) << key;
        EXPECT_EQ(mark["province_id"].integer(), city.province);
        EXPECT_EQ(mark["chunk_id"].integer(), city.chunk);
        EXPECT_EQ(mark["tile_id"].integer(), city.tile) << "the city's own tile";
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(errorOf(call(sessions[0], "alliance_battle_mark/add_battle_mark",
                           {{"marked_user_id", 5}, {"marked_empire_id", 2}, {"marked_city_id", 1}})),
              "battle_mark_error_no_city")
        << "the player has one empire";
}

/// The acts that no sample request sends weigh the same targets: a missile that brings items falls on anyone but its
/// launcher, and an attack on an army in the field spares only the player's own and its allies, as no shield covers an
/// army out of its city.
using HostilePolicyTest = HostileActsTest;
TEST_F(HostilePolicyTest, AGiftFallsOnAnyoneButTheSenderAndAShieldCoversNoArmyInTheField) {
    struct Case {
        HostileAct act;
        bool atArmy;
        std::string own;
        std::string ally;
    };
    const Case cases[] = {
        {HostileAct::Blessing, false, "missile_invalid_target_tile_type", ""},
        {HostileAct::Attack, true, "marchcontroller_invalid_target", "marchcontroller_invalid_target"},
        {HostileAct::Scout, true, "marchcontroller_invalid_target", "marchcontroller_invalid_target"},
    };
    for (const Case& each : cases) {
        for (const Target target :
             {Target::Self, Target::Ally, Target::NewPlayer, Target::Truce, Target::Stranger, Target::Bot}) {
            SCOPED_TRACE(nameOf(target));
            const std::string expected =
                target == Target::Self ? each.own : (target == Target::Ally ? each.ally : std::string());
            EXPECT_EQ(
                dataOf(call(sessions[0], "test/policy",
                            {{"act", static_cast<int>(each.act)}, {"target", idOf(target)}, {"at_army", each.atArmy}}))
                    .text(),
                expected);
        }
    }
}

std::string paramName(const testing::TestParamInfo<Act>& info) {
    constexpr const char* kNames[] = {"Attack", "Scout", "Rally", "TroopMissile", "ShieldBreaker", "BattleMark"};
    return kNames[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(EveryAct, HostileActsTest,
                         testing::Values(kAttack, kScout, kRally, kTroopMissile, kShieldBreaker, kBattleMark),
                         paramName);

} // namespace
} // namespace veldrane::sandbox
