#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/MarchKinds.h"
#include "sandbox/rules/WornGear.h"
#include "support/MarchRules.h"

#include <functional>

// The gear that a hero wears counts in every kind of battle that the hero leads or stands in, as do the troop bonuses
// of each side's owner.

namespace veldrane::sandbox {
namespace {

/// Thrown to take a trial's change back once it has measured what it came for.
struct TakenBack {};

/// A blade of the highest quality with an enchantment of troop attack, and a helm with one of troop defence.
Value blade() {
    return {{"slot_id", 1},
            {"item_id", 4},
            {"craft_type", 0},
            {"quality", 6},
            {"star_level", 0},
            {"gem1", 0},
            {"gem2", 0},
            {"gem3", 0},
            {"gem4", 0},
            {"equip_slot", 4},
            {"equip_hero", 1},
            {"self_destruct_ts", 0},
            {"enchanted_level_benefits", Value{{"troop_attack", 1.0}}}};
}

Value helm() {
    return {{"slot_id", 2},
            {"item_id", 1},
            {"craft_type", 0},
            {"quality", 6},
            {"star_level", 0},
            {"gem1", 0},
            {"gem2", 0},
            {"gem3", 0},
            {"gem4", 0},
            {"equip_slot", 1},
            {"equip_hero", 1},
            {"self_destruct_ts", 0},
            {"enchanted_level_benefits", Value{{"troop_defense", 1.0}}}};
}

class WornGearBattlesTest : public MarchRulesTest {
protected:
    /// Runs the step in a change of the first player's that is then taken back, so that each trial starts from the
    /// same kingdom, and gives what it measured.
    double trial(const std::function<double(Call&)>& step) {
        double measured = -1;
        try {
            server->change(1, [&](Call& change) {
                measured = step(change);
                throw TakenBack{};
            });
        } catch (const TakenBack&) {
        }
        return measured;
    }

    /// The kingdom's marches move on as at that time.
    void settleAt(Call& change, double when) {
        for (const auto& step : rules.onKingdomTick)
            step(change.kingdom, change.content, rules, when);
    }

    /// The first player's march of that kind to the place, with that many swordsmen, led by its hero or not; it
    /// arrives and fights. Gives the march's key.
    std::string marchTo(Call& change, const std::string& kind, const Place& place, int troops, bool hero) {
        change.player.set("city_unit", "1.1", {{"unit_count", 1000}});
        const Value sent = troops > 0 ? Value{{"1", troops}} : Value::map();
        const Value army =
            change.perform("march/" + kind, at(place, {{"troops", json::encode(sent)}, {"use_hero", hero ? 1 : 0}}));
        const std::string key = marchKey(1, army.integer());
        settleAt(change, change.kingdom.record("march", key)["dest_time"].number());
        return key;
    }

    /// The first player's rally with that many swordsmen on the place, led by its hero or not; it gathers, marches
    /// and fights. Gives the leader's march's key.
    std::string rallyOn(Call& change, const Place& place, int troops, bool hero) {
        change.player.set("city_unit", "1.1", {{"unit_count", 1000}});
        const Value declared =
            change.perform("alliancewar/declare_war",
                           at(place, {{"troops", json::encode(Value{{"1", troops}})}, {"use_hero", hero ? 1 : 0}}));
        for (int leg = 0; leg < 2; ++leg) {
            for (const Value& war : change.kingdom.records("war"))
                if (war["war_id"] == declared["war_id"])
                    settleAt(change, war["timer_end"].number());
        }
        for (const auto& [key, army] : change.player.records("army").fields())
            if (army["type"] == "war")
                return army["key"].text();
        return {};
    }

    static double survivorsOf(Call& change, const std::string& key) {
        return troopCount(change.kingdom.record("march", key)["troops"]);
    }

    /// The troops that stand in the player's city.
    static double garrisonOf(Call& change, int player) {
        double troops = 0;
        for (const auto& [key, units] : change.kingdom.player(player)->records("city_unit").fields())
            troops += units["unit_count"].number();
        return troops;
    }

    static double healthAt(Call& change, const Place& place) {
        return change.kingdom.record("tile", tileKey(place))["health"].number();
    }

    Value firstTile(int overlay, const std::function<bool(const Value&)>& also = [](const Value&) { return true; }) {
        return findTile([&](const Value& tile) { return tile["overlay"].integer() == overlay && also(tile); });
    }
};

TEST_F(WornGearBattlesTest, EveryBattleThatAHeroLeadsOrStandsInCountsTheGearItWears) {
    const Place city = placeOf(cityOfPlayer(2));
    const Place ruin = placeOf(firstTile(static_cast<int>(Overlay::RuinControlPoint),
                                         [](const Value& tile) { return tile["ruin_type"].integer() == 3; }));
    const Place beast = placeOf(firstTile(static_cast<int>(Overlay::Creature)));
    const Place bandits = placeOf(firstTile(static_cast<int>(Overlay::PveCity)));
    const std::string three = logIn("three");
    call(three, "test/age");
    // The third player is the second's ally, whose reinforcements stand in the second's city.
    ASSERT_EQ(errorOf(call(two, "alliance/create_alliance", {{"name", "Gear Testers"}, {"tag", "GTQ"}})), "");
    ASSERT_EQ(errorOf(call(three, "alliance/join_or_apply_alliance_by_tag", {{"tag", "GTQ"}})), "");
    // The first player leads its own alliance's rallies.
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Blade Rally"}, {"tag", "BRQ"}})), "");
    const Place wonder = placeOf(firstTile(static_cast<int>(Overlay::Wonder)));
    // The second player's army holds a camp near the first player's city, for as long as a march takes to come.
    server->change(2, [](Call& change) { change.player.set("city_unit", "1.1", {{"unit_count", 1000}}); });
    std::optional<Place> camp;
    std::string campKey;
    for (int tile = 1; tile <= 256 && !camp; ++tile) {
        const Place place{cityOf(1).province, cityOf(1).chunk, tile};
        const Value sent = call(two, "march/encamp", at(place, {{"troops", json::encode(Value{{"1", 300}})}}));
        if (errorOf(sent).empty()) {
            camp = place;
            campKey = "1." + dataOf(sent).text();
        }
    }
    ASSERT_TRUE(camp);
    now = records(2, "army")[campKey]["dest_time"].number();
    call(two, "city/noop");
    server->change(2, [&](Call& change) {
        Value held = change.kingdom.record("march", marchKey(2, Value(campKey.substr(2)).integer()));
        held.set("dest_time", now + 86400);
        saveMarch(change.kingdom, change.player, held, change.now);
    });

    struct Case {
        const char* path;
        /// What one side wears or has studied: the first player's blade, a defender's helm or its studies.
        std::function<void(Call&)> wear;
        std::function<double(Call&)> fight;
        /// What the gear raises: the survivors of the side that wears it, or the blows on a creature.
    };
    const auto wearBlade = [](Call& change) { change.player.set("craftitem", "1", blade()); };
    const auto wearHelm = [](int player) {
        return [player](Call& change) {
            Player* wearer = change.kingdom.player(player);
            wearer->set("craftitem", "2", helm());
            wearer->set("hero", std::to_string(activeHeroId(*wearer)), {{"is_active", 1}});
            wearer->set("craftitem", "2", {{"equip_hero", activeHeroId(*wearer)}});
        };
    };
    const Case cases[] = {
        {"a raid on a city, led by the hero", wearBlade,
         [&](Call& change) { return survivorsOf(change, marchTo(change, "attack", city, 200, true)); }},
        {"a city defended by its hero at home", wearHelm(2),
         [&](Call& change) {
             marchTo(change, "attack", city, 900, false);
             return garrisonOf(change, 2);
         }},
        {"a city defended with its owner's studies of defence",
         [](Call& change) { change.kingdom.player(2)->set("empirebonus", "1", {{"troop_defense", 1.0}}); },
         [&](Call& change) {
             marchTo(change, "attack", city, 900, false);
             return garrisonOf(change, 2);
         }},
        {"a city defended by an ally's reinforcement and its hero", wearHelm(3),
         [&](Call& change) {
             Player* ally = change.kingdom.player(3);
             const Value helper{{"key", marchKey(3, 77)},
                                {"user_id", 3},
                                {"army_id", 77},
                                {"type", "reinforce"},
                                {"state", "busy"},
                                {"hero_id", 1},
                                {"dest_province_id", city.province},
                                {"dest_chunk_id", city.chunk},
                                {"dest_tile_id", city.tile},
                                {"troops", Value{{"1", 300}}}};
             saveMarch(change.kingdom, *ally, helper, change.now, Leg::Waiting);
             marchTo(change, "attack", city, 900, false);
             return garrisonOf(change, 2) + troopCount(change.kingdom.record("march", marchKey(3, 77))["troops"]);
         }},
        {"a rally on a city, led by the leader's hero", wearBlade,
         [&](Call& change) { return survivorsOf(change, rallyOn(change, city, 200, true)); }},
        {"a rally on the wonder, led by the leader's hero", wearBlade,
         [&](Call& change) { return survivorsOf(change, rallyOn(change, wonder, 200, true)); }},
        {"a fight for a camp, led by the hero", wearBlade,
         [&](Call& change) { return survivorsOf(change, marchTo(change, "encamp", *camp, 300, true)); }},
        {"an attack on a ruin's sentries, led by the hero", wearBlade,
         [&](Call& change) { return survivorsOf(change, marchTo(change, "attack", ruin, 40, true)); }},
        {"an army's beast hunt, led by the hero", wearBlade,
         [&](Call& change) {
             marchTo(change, "attack", beast, 10, true);
             return -healthAt(change, beast);
         }},
        {"an army's raid on a bandit camp, led by the hero", wearBlade,
         [&](Call& change) {
             marchTo(change, "attack", bandits, 10, true);
             return -healthAt(change, bandits);
         }},
        {"the hero's march on a beast", wearBlade,
         [&](Call& change) {
             marchTo(change, kHeroAttack, beast, 0, true);
             return -healthAt(change, beast);
         }},
        {"the hero's own attack on a beast", wearBlade,
         [&](Call& change) {
             change.perform("march/attack_creature", at(beast));
             return -healthAt(change, beast);
         }},
    };
    for (const Case& each : cases) {
        const double bare = trial(each.fight);
        const double worn = trial([&](Call& change) {
            each.wear(change);
            return each.fight(change);
        });
        EXPECT_GT(worn, bare) << each.path;
    }
}

TEST_F(WornGearBattlesTest, ACapturedOrFallenHeroGivesNeitherItsGearNorItsOwnBonuses) {
    const Place city = placeOf(cityOfPlayer(2));
    const auto defendedAs = [&](int status, bool helmWorn, double ownDefence) {
        return trial([&](Call& change) {
            Player* owner = change.kingdom.player(2);
            const std::string hero = std::to_string(activeHeroId(*owner));
            owner->set("hero", hero, {{"is_active", 1}, {"status", status}});
            owner->set("herobonus", hero, {{"troop_defense", ownDefence}});
            if (helmWorn) {
                owner->set("craftitem", "2", helm());
                owner->set("craftitem", "2", {{"equip_hero", activeHeroId(*owner)}});
            }
            marchTo(change, "attack", city, 900, false);
            return garrisonOf(change, 2);
        });
    };
    const double bare = defendedAs(0, false, 0);
    struct Case {
        const char* hero;
        int status;
        bool helmWorn;
        double ownDefence;
        bool counts;
    };
    const Case cases[] = {
        {"free, wearing the helm", 0, true, 0, true},        {"captured, wearing the helm", 1, true, 0, false},
        {"fallen, wearing the helm", 2, true, 0, false},     {"free again, wearing the helm", 0, true, 0, true},
        {"free, with its own defence", 0, false, 1.0, true}, {"captured, with its own defence", 1, false, 1.0, false},
    };
    for (const Case& each : cases) {
        const double defended = defendedAs(each.status, each.helmWorn, each.ownDefence);
        if (each.counts)
            EXPECT_GT(defended, bare) << each.hero;
        else
            EXPECT_EQ(defended, bare) << each.hero;
    }
    // What a battle reads of the hero, and what the empire's bonuses take from the active one.
    server->change(2, [](Call& change) {
        const int hero = activeHeroId(change);
        change.player.set("craftitem", "2", helm());
        change.player.set("craftitem", "2", {{"equip_hero", hero}});
        change.player.set("hero", std::to_string(hero), {{"is_active", 1}, {"status", 1}});
        EXPECT_EQ(forceBonus(change, "troop_defense", hero), cityBonusValue(change, "troop_defense"));
        EXPECT_EQ(bonusValue(change, "troop_defense"), cityBonusValue(change, "troop_defense"));
        change.player.set("hero", std::to_string(hero), {{"status", 0}});
        EXPECT_GT(forceBonus(change, "troop_defense", hero), cityBonusValue(change, "troop_defense"));
        EXPECT_GT(bonusValue(change, "troop_defense"), cityBonusValue(change, "troop_defense"));
    });
}

} // namespace
} // namespace veldrane::sandbox
