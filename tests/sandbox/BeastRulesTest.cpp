#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom, whose city stands the den with its drake and wyvern.
class BeastRulesTest : public testing::Test {
protected:
    BeastRulesTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        rules.actions["test/spend_ore"] = [](Call& call) {
            charge(call, {{"cur_ore", balanceOf(call, "cur_ore") - 100}});
            return Value();
        };
        rules.actions["test/wound"] = [this](Call& call) {
            call.player.set("beast_unit", "1.1", {{"count", 40}, {"regen_start_ts", now}});
            return Value();
        };
        // The kingdom's gates by which all the den's beasts may be active at once, opened or shut.
        rules.actions["test/several_beasts"] = [](Call& call) {
            const Value on = call.integer("on") ? Value(call.now - 1) : Value(false);
            call.player.set("GameFeatureCohort", "Global",
                            {{"MultiBeastMarchFeature", on}, {"MultiBeastMarchV2Feature", on}});
            call.player.set("empirebonus", "1", {{"unlock_multi_beast_defense", call.integer("bonus")}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    std::string act(const std::string& action, int beastId) {
        return errorOf(call("beast/" + action, {{"beast_id", beastId}}));
    }
    double balance(const char* uid) { return call("test/balance", {{"uid", uid}}).at(0)["content"]["data"].number(); }
    Value beast(int id) { return server->savedPlayer(1)["records"]["beast_unit"][Key("1." + std::to_string(id))]; }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(BeastRulesTest, TheDensBeastsAreUnlockedLevelledAndTakeTurnsAsTheActiveOne) {
    call("test/noop");
    EXPECT_EQ(server->savedPlayer(1)["records"]["building"]["1.35"]["level"].integer(), 1) << "the den stands";
    EXPECT_EQ(act("level_up_beast", 1), "beast_error_not_found") << "nothing to raise before the unlock";
    EXPECT_EQ(act("unlock_beast", 9), "beast_error_not_found");

    const double food = balance("cur_food");
    const double ore = balance("cur_ore");
    ASSERT_EQ(act("unlock_beast", 1), "");
    EXPECT_EQ(balance("cur_food"), food - 500);
    EXPECT_EQ(balance("cur_ore"), ore - 200);
    const Value drake = beast(1);
    EXPECT_EQ(drake["level"].integer(), 1);
    EXPECT_EQ(drake["unit_id"].integer(), 9);
    EXPECT_TRUE(drake["active"].truthy()) << "the first beast of the den is its active one";
    EXPECT_TRUE(drake["is_in_city"].truthy());
    EXPECT_EQ(drake["count"].number(), 100);
    EXPECT_EQ(drake["max_count"].number(), 100);
    EXPECT_EQ(drake["next_level_power"].number(), 60);
    EXPECT_EQ(drake["total_skill_points_beast"].number(), 1);
    EXPECT_EQ(server->savedPlayer(1)["records"]["empire"]["1"]["power"].number() > 0, true);
    EXPECT_EQ(act("unlock_beast", 1), "beast_error_already_unlocked");

    // A wounded beast keeps its wounds through a level up, and what it regained so far.
    call("test/wound");
    now += 600; // a hundredth of 100 a minute: 10 regained
    const double foodBefore = balance("cur_food");
    ASSERT_EQ(act("level_up_beast", 1), "");
    EXPECT_EQ(beast(1)["level"].integer(), 2);
    EXPECT_EQ(beast(1)["count"].number(), 40 + 10 + 20) << "the new level's extra health comes on top";
    EXPECT_EQ(beast(1)["max_count"].number(), 120);
    EXPECT_EQ(beast(1)["regen_start_ts"].number(), now);
    EXPECT_EQ(beast(1)["total_skill_points_beast"].number(), 3);
    EXPECT_EQ(balance("cur_food"), foodBefore - 800);

    // The wyvern comes in beside the drake, which stays active until the wyvern takes its place.
    ASSERT_EQ(act("unlock_beast", 2), "");
    EXPECT_FALSE(beast(2)["active"].truthy());
    EXPECT_EQ(act("set_active_beast", 1), "beast_error_already_active");
    ASSERT_EQ(act("set_active_beast", 2), "");
    EXPECT_TRUE(beast(2)["active"].truthy());
    EXPECT_FALSE(beast(1)["active"].truthy());

    ASSERT_EQ(act("level_up_beast", 2), "");
    EXPECT_EQ(act("level_up_beast", 2), "beast_level_max") << "the wyvern has two levels";
    EXPECT_EQ(beast(2)["next_level_power"].number(), 45) << "at the last level the next is the same";
}

TEST_F(BeastRulesTest, UnlockingAsksForItsCostsWhichALackRefuses) {
    call("test/noop");
    call("test/spend_ore");
    ASSERT_EQ(balance("cur_ore"), 100);
    EXPECT_NE(act("unlock_beast", 1), "");
    EXPECT_FALSE(beast(1).isPresent());
    EXPECT_EQ(balance("cur_ore"), 100) << "nothing is taken";
}

/// The active beast goes out with an army, by its unit among the troops: it leaves the city and no second march takes
/// it while it is away, no troop record of the city holds it, and it is home again when the army is.
TEST_F(BeastRulesTest, ABeastMarchesWithAnArmyAndComesHomeWithIt) {
    ASSERT_EQ(act("unlock_beast", 1), "");
    const Value records = server->savedPlayer(1)["records"];
    std::string swordsman;
    double idle = 0;
    for (const auto& [key, units] : records["city_unit"].fields())
        if (units["unit_count"].number() > 1) {
            swordsman = units["unit_id"].text();
            idle = units["unit_count"].number();
            break;
        }
    ASSERT_FALSE(swordsman.empty());
    const Value home = records["city"]["1"]["map"];
    const auto encamp = [&](int tile, const Value& troops) {
        return call("march/encamp", {{"province_id", home["province_id"]},
                                     {"chunk_id", home["chunk_id"]},
                                     {"tile_id", tile},
                                     {"troops", json::encode(troops)}});
    };
    // The first tile of the home chunk that takes a camp, where two drakes are refused.
    const auto refusalAtFirstOpenTile = [&](const Value& troops, int skipped) {
        for (int tile = 1; tile <= 256; ++tile) {
            if (tile == skipped)
                continue;
            if (std::string error = errorOf(encamp(tile, troops)); error != "marchcontroller_invalid_target")
                return std::pair(tile, error);
        }
        return std::pair(0, std::string());
    };
    const auto [ground, twoDrakes] = refusalAtFirstOpenTile(Value{{"9", 2}, {swordsman, 1}}, 0);
    EXPECT_EQ(twoDrakes, "marchcontroller_not_enough_troops") << "one drake at most";
    const Value sent = encamp(ground, Value{{"9", 1}, {swordsman, 1}});
    ASSERT_EQ(errorOf(sent), "");
    const std::string armyId = sent.at(0)["content"]["data"].text();
    ASSERT_NE(ground, 0) << "no tile of the home chunk takes a camp";
    const auto army = [&] { return server->savedPlayer(1)["records"]["army"][Key("1." + armyId)]; };
    EXPECT_FALSE(beast(1)["is_in_city"].truthy()) << "the drake is away";
    EXPECT_EQ(beast(1)["army_id"].text(), armyId);
    EXPECT_EQ(beast(1)["count"].number(), 100) << "with its health";
    EXPECT_EQ(server->savedPlayer(1)["records"]["army_unit"][Key("1." + armyId + ".9")]["unit_count"].number(), 1);
    EXPECT_FALSE(server->savedPlayer(1)["records"]["city_unit"]["1.9"].isPresent());
    EXPECT_EQ(server->savedPlayer(1)["records"]["city_unit"][Key("1." + swordsman)]["unit_count"].number(), idle - 1);
    EXPECT_EQ(refusalAtFirstOpenTile(Value{{"9", 1}, {swordsman, 1}}, ground).second,
              "marchcontroller_not_enough_troops")
        << "the drake is out already";

    // The camp is pitched, ends on its own, and the army comes home.
    for (int leg = 0; leg < 3 && army().isPresent(); ++leg) {
        now = army()["dest_time"].number();
        call("test/noop");
    }
    ASSERT_FALSE(army().isPresent()) << "the army is home";
    EXPECT_TRUE(beast(1)["is_in_city"].truthy());
    EXPECT_FALSE(beast(1)["army_id"].isPresent());
    EXPECT_FALSE(server->savedPlayer(1)["records"]["city_unit"]["1.9"].isPresent()) << "the drake is no troop";
    EXPECT_EQ(server->savedPlayer(1)["records"]["city_unit"][Key("1." + swordsman)]["unit_count"].number(), idle);
    EXPECT_EQ(errorOf(encamp(ground, Value{{"9", 1}, {swordsman, 1}})), "") << "and may go again";
}

/// A beast that is not active marches only where all the den's beasts may be active at once, and there making one
/// active leaves the others so.
TEST_F(BeastRulesTest, ARestingBeastMarchesAndJoinsTheActiveOnesOnlyWhereAllMayBeActive) {
    ASSERT_EQ(act("unlock_beast", 1), "");
    ASSERT_EQ(act("unlock_beast", 2), "");
    ASSERT_FALSE(beast(2)["active"].truthy());
    const Value records = server->savedPlayer(1)["records"];
    std::string swordsman;
    for (const auto& [key, units] : records["city_unit"].fields())
        if (units["unit_count"].number() > 1) {
            swordsman = units["unit_id"].text();
            break;
        }
    ASSERT_FALSE(swordsman.empty());
    const Value home = records["city"]["1"]["map"];
    // The answer at the first tile of the home chunk that takes a camp.
    const auto encamp = [&](const Value& troops) {
        for (int tile = 1; tile <= 256; ++tile) {
            const Value answer = call("march/encamp", {{"province_id", home["province_id"]},
                                                       {"chunk_id", home["chunk_id"]},
                                                       {"tile_id", tile},
                                                       {"troops", json::encode(troops)}});
            if (errorOf(answer) != "marchcontroller_invalid_target")
                return errorOf(answer);
        }
        return std::string("no tile takes a camp");
    };
    const auto gates = [&](int on, int bonus) { call("test/several_beasts", {{"on", on}, {"bonus", bonus}}); };

    // Refused while the gates are shut, with the features on but not the bonus, and with the bonus alone.
    for (const auto& [on, bonus] : {std::pair(0, 0), std::pair(1, 0), std::pair(0, 1)}) {
        gates(on, bonus);
        EXPECT_EQ(encamp(Value{{"10", 1}, {swordsman, 1}}), "marchcontroller_not_enough_troops")
            << "features " << on << ", bonus " << bonus;
        EXPECT_TRUE(beast(2)["is_in_city"].truthy());
    }

    // With both, the resting wyvern marches, and still rests.
    gates(1, 1);
    ASSERT_EQ(encamp(Value{{"10", 1}, {swordsman, 1}}), "");
    EXPECT_FALSE(beast(2)["is_in_city"].truthy()) << "the wyvern is away";
    EXPECT_FALSE(beast(2)["active"].truthy());

    // Made active, it stands beside the drake, which stays active.
    ASSERT_EQ(act("set_active_beast", 2), "");
    EXPECT_TRUE(beast(1)["active"].truthy());
    EXPECT_TRUE(beast(2)["active"].truthy());
    EXPECT_EQ(act("set_active_beast", 1), "beast_error_already_active");
}

} // namespace
} // namespace veldrane::sandbox
