#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

constexpr int kMortar = 3901;

class RuinRulesTest : public testing::Test {
protected:
    RuinRulesTest() {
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
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }

    /// The ruins of the home province, as the map sends them.
    std::vector<Value> ruins() {
        std::vector<Value> found;
        for (const Value& chunk : dataOf(call("map/get_province_info", {{"province_id", 1}}))["chunks"].items())
            for (const Value& tile : chunk["tiles"].items())
                if (tile["overlay"].integer() == 8)
                    found.push_back(tile);
        return found;
    }
    Value ruinOfType(int type) {
        for (const Value& ruin : ruins())
            if (ruin["ruin_type"].integer() == type)
                return ruin;
        return {};
    }
    static std::string keyOf(const Value& ruin) {
        return ruin["province_id"].text() + "." + ruin["chunk_id"].text() + "." + ruin["tile_id"].text();
    }
    Value upgrade(const Value& ruin, int level) {
        return call("ruin/upgrade", {{"tile_key", keyOf(ruin)}, {"expect_level", level}});
    }
    double mortar() {
        return server->savedPlayer(1)["records"]["EmpireInventory"][std::to_string(kMortar)]["item_count"].number();
    }
    /// The parameters of a march to the ruin with those troops, by unit id: ten swordsmen unless told.
    static Value to(const Value& ruin, const Value& troops = Value{{"1", 10}}) {
        return {{"province_id", ruin["province_id"]},
                {"chunk_id", ruin["chunk_id"]},
                {"tile_id", ruin["tile_id"]},
                {"troops", json::encode(troops)}};
    }
    Value armies() { return server->savedPlayer(1)["records"]["army"]; }
    Value armyOfType(const std::string& type) {
        for (const auto& [key, army] : armies().fields())
            if (army["type"] == type)
                return army;
        return {};
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(RuinRulesTest, ANewCityStandsAmongRuinsOfEveryTypeAndHoldsTheFirst) {
    std::vector<int> types;
    for (const Value& ruin : ruins())
        types.push_back(ruin["ruin_type"].integer());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));
    const Value held = ruinOfType(0);
    EXPECT_EQ(held["user_id"].integer(), 1);
    EXPECT_EQ(held["ruin_level"].integer(), 1);
    EXPECT_FALSE(ruinOfType(1)["user_id"].isPresent());
    EXPECT_TRUE(ruinOfType(1)["visible"].truthy());
}

TEST_F(RuinRulesTest, AnUpgradeChecksTheHolderAndLevelChargesTheLevelsCostsAndRaisesTheRuin) {
    const Value held = ruinOfType(0);
    EXPECT_EQ(errorOf(upgrade(ruinOfType(1), 2)), "upgrade_not_owner_desc");
    EXPECT_EQ(errorOf(upgrade(held, 3)), "error_request_failed") << "the level it expects is not the next";
    ASSERT_EQ(mortar(), 10);
    EXPECT_EQ(errorOf(upgrade(held, 2)), "");
    EXPECT_EQ(ruinOfType(0)["ruin_level"].integer(), 2);
    EXPECT_EQ(mortar(), 8);
    // The third level also asks for crown shards: without them it is refused, and nothing is taken.
    const auto shards = [&] { return server->savedPlayer(1)["records"]["EmpireCurrency"]["105"]["balance"].number(); };
    EXPECT_EQ(errorOf(upgrade(held, 3)), "not_enough_resources");
    EXPECT_EQ(mortar(), 8);
    EXPECT_EQ(ruinOfType(0)["ruin_level"].integer(), 2);
    server->change(1, [](Call& call) { call.player.set("EmpireCurrency", "105", {{"balance", 7}}); });
    EXPECT_EQ(errorOf(upgrade(held, 3)), "");
    EXPECT_EQ(mortar(), 5);
    EXPECT_EQ(shards(), 2);
    EXPECT_EQ(errorOf(upgrade(held, 4)), "ruin_max_level");
    EXPECT_EQ(mortar(), 5);
}

TEST_F(RuinRulesTest, OnlyTheHoldersRuinHasRoomForReinforcementsAndAnAbandonedRuinIsNoOnesToUpgrade) {
    const Value held = ruinOfType(0);
    const auto room = [&](const Value& ruin) {
        return dataOf(call("ruin/get_ruin_shrine_display_info",
                           {{"province_id", ruin["province_id"]},
                            {"control_point_id", ruin["object_id"]}}))["remaining_count"]["troop"]
            .integer(-1);
    };
    EXPECT_EQ(room(held), 5000);
    EXPECT_EQ(room(ruinOfType(2)), 0);
    EXPECT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(ruinOfType(1))}})), "upgrade_not_owner_desc");
    EXPECT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(held)}})), "");
    EXPECT_FALSE(ruinOfType(0)["user_id"].isPresent());
    EXPECT_EQ(room(held), 0);
    EXPECT_EQ(errorOf(upgrade(held, 2)), "upgrade_not_owner_desc");
}

/// The holder gives its ruin to another member of its alliance whose city stands in the ruin's province; no one else
/// takes it, and the holder's guards go home.
TEST_F(RuinRulesTest, AHolderGivesItsRuinToAnAllianceMemberOfItsProvince) {
    const std::string two = server->startSession("two")["session"]["key"].text();
    const std::string three = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(server->call("alliance/join_or_apply_alliance_by_tag", {{"_session", two}, {"tag", "OWL"}})), "");
    // Each new city holds a mill of its own: the first player's is the one given.
    const auto at = [&](const std::string& key) {
        for (const Value& ruin : ruins())
            if (keyOf(ruin) == key)
                return ruin;
        return Value();
    };
    Value held;
    for (const Value& ruin : ruins())
        if (ruin["ruin_type"].integer() == 0 && ruin["user_id"].integer() == 1)
            held = ruin;
    ASSERT_TRUE(held.isPresent());
    const Value shrine = ruinOfType(1);
    ASSERT_FALSE(shrine["user_id"].integer() > 0);
    const auto give = [&](const Value& ruin, int to) {
        return errorOf(call("ruin/transfer", {{"tile_key", keyOf(ruin)}, {"user_id", to}}));
    };
    EXPECT_EQ(give(shrine, 2), "upgrade_not_owner_desc") << "not the player's ruin";
    EXPECT_EQ(give(held, 1), "ruin_transfer_not_member") << "the holder itself";
    EXPECT_EQ(give(held, 3), "ruin_transfer_not_member") << "a player of no alliance";
    EXPECT_EQ(give(held, 99), "ruin_transfer_not_member") << "nobody";
    const auto moveTwo = [&](int province) {
        server->change(2, [province](Call& change) {
            Value map = change.player.record("city", "1")["map"];
            map.set("province_id", province);
            change.player.set("city", "1", {{"map", map}});
        });
    };
    moveTwo(2);
    EXPECT_EQ(give(held, 2), "ruin_transfer_foreign_province");
    moveTwo(1);
    // A guard of the holder's stands at the ruin, and goes home with the transfer.
    ASSERT_EQ(errorOf(call("alliance_war/send_reinforcements", to(held, Value{{"1", 5}}))), "");
    now = armyOfType("reinforce")["dest_time"].number() + 1;
    call("city/noop");
    ASSERT_EQ(armyOfType("reinforce")["state"], "busy");
    EXPECT_EQ(give(held, 2), "");
    EXPECT_EQ(at(keyOf(held))["user_id"].integer(), 2);
    EXPECT_EQ(at(keyOf(held))["ruin_control_point_state"].integer(), 2) << "contested for its new holder";
    EXPECT_EQ(at(keyOf(held))["contest_start_time"].number(), now);
    EXPECT_EQ(armyOfType("reinforce")["state"], "returning") << "the guard goes home";
    EXPECT_EQ(give(held, 2), "upgrade_not_owner_desc") << "no longer the player's";

    // The market's event brings a mill that goes with the event's end. Given to a member who is away, whose own
    // shield has run out meanwhile, it still goes on time: the member is filed by then as it changes hands.
    server->tick();
    now += kNewPlayerShield + 1;
    server->tick();
    Value mill;
    for (const Value& ruin : ruins())
        if (ruin["event_id"].integer() > 0)
            mill = ruin;
    ASSERT_TRUE(mill.isPresent());
    ASSERT_GT(mill["event_end_time"].number(), now);
    server->change(1, [&](Call& change) { change.kingdom.set("tile", keyOf(mill), {{"user_id", 1}}); });
    ASSERT_EQ(give(mill, 2), "");
    double filed = 0;
    server->change(2, [&](Call& look) { filed = look.kingdom.record("due_work", "2")["at"].number(); });
    EXPECT_EQ(filed, mill["event_end_time"].number()) << "the member is not filed by the event's end";
}

/// The ruin's popup offers no march on the player's own ruin, no attack on a capital without an alliance or without a
/// rally, no rally without an alliance or on a ruin that takes none, and no guards for a ruin that no one holds: the
/// sandbox refuses each of them.
TEST_F(RuinRulesTest, MarchesThatTheRuinPopupDoesNotOfferAreRefused) {
    struct Case {
        const char* action;
        int type;
        bool member;
        const char* error;
    };
    const Case cases[] = {
        {"march/attack", 0, false, "marchcontroller_invalid_target"},
        {"march/scout", 0, false, "marchcontroller_invalid_target"},
        {"march/attack", 2, false, "alliance_error_not_member"},
        {"alliancewar/declare_war", 3, false, "alliance_error_not_member"},
        {"alliance_war/send_reinforcements", 1, false, "marchcontroller_invalid_target"},
        {"march/attack", 2, true, "marchcontroller_invalid_target"},
        {"alliancewar/declare_war", 1, true, "marchcontroller_invalid_target"},
        {"alliancewar/declare_war", 0, true, "marchcontroller_invalid_target"},
    };
    for (const Case& refused : cases) {
        if (refused.member)
            call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}});
        EXPECT_EQ(errorOf(call(refused.action, to(ruinOfType(refused.type)))), refused.error)
            << refused.action << " on a ruin of type " << refused.type;
    }
    EXPECT_FALSE(armies().isTable() && armies().table()->fieldCount() > 0) << "no march went out";
}

/// An attack of a new player's troops drives the fifty sentries off an empty shrine and stays to hold it; troops sent
/// after it stand guard with it, and when the holder gives the shrine up both go home.
TEST_F(RuinRulesTest, AnAttackTakesAnEmptyShrineWhoseGuardsGoHomeWhenItIsAbandoned) {
    const Value shrine = ruinOfType(1);
    ASSERT_EQ(errorOf(call("march/attack", to(shrine, Value{{"1", 55}, {"2", 40}}))), "");
    now = armyOfType("attack")["dest_time"].number() + 1;
    call("march/sync_march");
    const Value taken = ruinOfType(1);
    EXPECT_EQ(taken["user_id"].integer(), 1);
    EXPECT_EQ(taken["army_id"], armyOfType("attack")["army_id"]);
    EXPECT_EQ(armyOfType("attack")["state"], "busy");

    ASSERT_EQ(errorOf(call("alliance_war/send_reinforcements", to(taken, Value{{"1", 5}}))), "");
    now = armyOfType("reinforce")["dest_time"].number() + 1;
    call("march/sync_march");
    EXPECT_EQ(armyOfType("reinforce")["state"], "busy");
    EXPECT_EQ(armyOfType("attack")["state"], "busy") << "the holder is still there";

    ASSERT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(taken)}})), "");
    EXPECT_FALSE(ruinOfType(1)["user_id"].isPresent());
    EXPECT_EQ(armyOfType("attack")["state"], "returning");
    EXPECT_EQ(armyOfType("reinforce")["state"], "returning");
}

/// A shrine that an attack takes is contested for its level's contest period, in which others may still march on it;
/// then it is protected from their marches for its protection period, and contested again. Given up, it is idle.
TEST_F(RuinRulesTest, ATakenShrineIsContestedThenProtectedFromOthersThenContestedAgainUntilGivenUp) {
    const std::string two = server->startSession("two")["session"]["key"].text();
    const Value shrine = ruinOfType(1);
    Value level;
    for (const Value& row : content.sheet("RuinControlPointData").items())
        if (row["id"] == shrine["ruin_data_id"])
            level = row["levels"].at(static_cast<std::size_t>(std::max(1, shrine["ruin_level"].integer()) - 1));
    const double contested = level["contested_duration"].number();
    const double protection = level["protection_duration"].number();
    ASSERT_GT(contested, 0);
    ASSERT_GT(protection, 0);
    EXPECT_EQ(shrine["ruin_control_point_state"].integer(), 1) << "no one holds it";

    ASSERT_EQ(errorOf(call("march/attack", to(shrine, Value{{"1", 55}, {"2", 40}}))), "");
    now = armyOfType("attack")["dest_time"].number() + 1;
    call("march/sync_march");
    const double taken = now;
    Value ruin = ruinOfType(1);
    ASSERT_EQ(ruin["user_id"].integer(), 1);
    EXPECT_EQ(ruin["ruin_control_point_state"].integer(), 2);
    EXPECT_EQ(ruin["contest_start_time"].number(), taken);
    const auto scoutByTwo = [&] {
        Value params = to(ruin, Value::map());
        params.set("_session", two);
        return errorOf(server->call("march/scout", params));
    };
    EXPECT_EQ(scoutByTwo(), "") << "a contested ruin is open to others";

    now = taken + contested + 1;
    server->tick();
    ruin = ruinOfType(1);
    EXPECT_EQ(ruin["ruin_control_point_state"].integer(), 3);
    EXPECT_EQ(ruin["protection_start_time"].number(), taken + contested);
    EXPECT_FALSE(ruin["contest_start_time"].isPresent() && ruin["contest_start_time"].truthy());
    EXPECT_EQ(scoutByTwo(), "marchcontroller_invalid_target") << "a protected ruin is shut to others";

    // A protection that has run is over at once, also before the kingdom moves the ruin on.
    now = taken + contested + protection + 1;
    EXPECT_EQ(scoutByTwo(), "");
    server->tick();
    ruin = ruinOfType(1);
    EXPECT_EQ(ruin["ruin_control_point_state"].integer(), 2);
    EXPECT_EQ(ruin["contest_start_time"].number(), taken + contested + protection);

    // A kingdom that stood still passes over the periods that ended meanwhile.
    now = taken + 2 * (contested + protection) + contested + 1;
    server->tick();
    ruin = ruinOfType(1);
    EXPECT_EQ(ruin["ruin_control_point_state"].integer(), 3);
    EXPECT_EQ(ruin["protection_start_time"].number(), taken + 2 * (contested + protection) + contested);

    ASSERT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(ruin)}})), "");
    ruin = ruinOfType(1);
    EXPECT_EQ(ruin["ruin_control_point_state"].integer(), 1);
    EXPECT_FALSE(ruin["protection_start_time"].truthy());
    server->tick();
    EXPECT_EQ(ruinOfType(1)["ruin_control_point_state"].integer(), 1) << "no period runs on for a ruin given up";
}

/// A scout looks the vassal over and comes home; a raid that its sentries beat comes home with its survivors.
TEST_F(RuinRulesTest, AScoutReportsOnTheVassalAndARaidThatItsSentriesBeatGoesHome) {
    const Value vassal = ruinOfType(3);
    ASSERT_EQ(errorOf(call("march/scout", to(vassal, Value::map()))), "");
    now = armyOfType("scout")["dest_time"].number() + 1;
    call("march/sync_march");
    EXPECT_EQ(armyOfType("scout")["state"], "returning");
    // No player holds the vassal: the report names the place by the game's own text, and its title by where it is.
    const Value report =
        dataOf(call("email/get_message_set", {{"mailbox_id", 2}, {"limit", 10}}))["message_list"].at(0);
    EXPECT_EQ(report["preview"]["title"], "scoutreport_title_unheld");
    EXPECT_EQ(report["preview"]["title_data"]["tile_id"], vassal["tile_id"]);
    const Value intel = *json::decode(report["attachments"].at(0)["payload"].text());
    EXPECT_EQ(intel["target_name"], "");
    EXPECT_EQ(intel["target_name_key"], "ruin_vassal_name");
    double sentries = 0;
    for (const auto& [unit, count] : intel["troops"].fields())
        sentries += count.number();
    EXPECT_EQ(sentries, 50) << json::encode(intel["troops"]);

    ASSERT_EQ(errorOf(call("march/attack", to(vassal, Value{{"1", 2}}))), "");
    now = armyOfType("attack")["dest_time"].number() + 1;
    call("march/sync_march");
    EXPECT_FALSE(ruinOfType(3)["user_id"].isPresent()) << "two swordsmen do not beat fifty";
    const Value beaten = armyOfType("attack");
    EXPECT_TRUE(!beaten.isPresent() || beaten["state"] == "returning");
}

/// The bestiary's wolf goes with an attack, as the city's bonus allows one monster march, and comes home with it; a
/// march that takes no monsters, or a second march for a monster that is out, is refused.
TEST_F(RuinRulesTest, AMonsterMarchesWithAnAttackAndComesHomeWithIt) {
    const Value vassal = ruinOfType(3);
    const auto withWolf = [&](Value params) {
        params.set("monster_ids", "1.1");
        return params;
    };
    const auto wolfArmy = [&] {
        return server->savedPlayer(1)["records"]["CityMonsterToggle"]["1.1"]["army_id"].integer(-1);
    };
    ASSERT_EQ(wolfArmy(), 0) << "the wolf is at home";
    EXPECT_EQ(errorOf(call("march/scout", withWolf(to(vassal, Value::map())))), "marchcontroller_invalid_target");
    ASSERT_EQ(errorOf(call("march/attack", withWolf(to(vassal, Value{{"1", 40}})))), "");
    const Value attack = armyOfType("attack");
    EXPECT_EQ(wolfArmy(), attack["army_id"].integer());
    EXPECT_EQ(errorOf(call("march/attack", withWolf(to(vassal, Value{{"1", 2}})))), "march_monster_on_march");
    EXPECT_EQ(errorOf(call("march/attack", {{"monster_ids", "1.2"}, {"troops", "{}"}})),
              "monster_stats_popup_lock_desc")
        << "the bear is not the city's yet";

    now = attack["dest_time"].number() + 1;
    call("march/sync_march");
    // Beaten by the sentries: what is left of the march, if anything, goes home, and the wolf with it.
    if (const Value beaten = armyOfType("attack"); beaten.isPresent()) {
        ASSERT_EQ(beaten["state"], "returning");
        EXPECT_EQ(wolfArmy(), attack["army_id"].integer()) << "on its way home";
        now = beaten["dest_time"].number() + 1;
        call("march/sync_march");
    }
    EXPECT_FALSE(armyOfType("attack").isPresent());
    EXPECT_EQ(wolfArmy(), 0) << "home with the march";
}

/// An alliance's rally on the capital, which takes only rallies, beats its sentries, and the leader's march holds it.
TEST_F(RuinRulesTest, ARallyOnTheCapitalTakesItForItsLeader) {
    ASSERT_EQ(errorOf(call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    server->change(1, [](Call& owner) { owner.player.set("city_unit", "1.1", {{"unit_count", 200}}); });
    Value params = to(ruinOfType(2), Value{{"1", 200}});
    params.set("rally_time_option", 1);
    ASSERT_EQ(errorOf(call("alliancewar/declare_war", params)), "");
    for (int leg = 0; leg < 2; ++leg) {
        now = armyOfType("war")["dest_time"].number() + 1;
        server->tick();
    }
    const Value capital = ruinOfType(2);
    EXPECT_EQ(capital["user_id"].integer(), 1);
    EXPECT_EQ(armyOfType("attack")["state"], "busy");
    EXPECT_EQ(capital["army_id"], armyOfType("attack")["army_id"]);
}

/// A rally on a ruin that an ally has come to hold while the rally gathered turns home whole, as an attack does: the
/// ally keeps the ruin.
TEST_F(RuinRulesTest, ARallyOnARuinThatAnAllyTookMeanwhileGoesHomeWhole) {
    const std::string two = server->startSession("two")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(server->call("alliance/join_or_apply_alliance_by_tag", {{"_session", two}, {"tag", "OWL"}})), "");
    server->change(1, [](Call& owner) { owner.player.set("city_unit", "1.1", {{"unit_count", 200}}); });
    const Value capital = ruinOfType(2);
    Value params = to(capital, Value{{"1", 200}});
    params.set("rally_time_option", 1);
    ASSERT_EQ(errorOf(call("alliancewar/declare_war", params)), "");
    // The ally takes the capital before the rally reaches it.
    server->change(
        2, [key = keyOf(capital)](Call& ally) { ally.kingdom.set("tile", key, {{"user_id", 2}, {"empire_id", 1}}); });
    for (int leg = 0; leg < 2; ++leg) {
        now = armyOfType("war")["dest_time"].number() + 1;
        server->tick();
    }
    EXPECT_EQ(ruinOfType(2)["user_id"].integer(), 2) << "the ally keeps it";
    EXPECT_FALSE(armyOfType("attack").isPresent()) << "the leader holds nothing";
    for (int i = 0; i < 20 && armies().isTable() && !armies().empty(); ++i) {
        now += 60;
        server->tick();
    }
    EXPECT_EQ(server->savedPlayer(1)["records"]["city_unit"]["1.1"]["unit_count"].number(), 200) << "none fell";
}

} // namespace
} // namespace veldrane::sandbox
