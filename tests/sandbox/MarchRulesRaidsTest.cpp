/*
 * Plays whole marches against a test server and checks what they leave behind for the players. A
 * test sends requests through call, which answers with the messages for that player, reads the
 * march's dest_time from the stored army record, moves the shared clock now to it, and lets
 * server->tick() or the owner's next call settle what is due. The order matters: the clock moves
 * first, then the server acts, then records, reports and tiles are read. Where a test needs a
 * state that play would take long to reach, server->change writes it straight into the player's or
 * the kingdom's records.
 */
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/WornGear.h"
#include "support/MarchRules.h"

// The rules of marches: raids, legs, recalls, the hero, creatures, hunts and shields.

namespace veldrane::sandbox {
namespace {

// Follows one raid through its whole life: setting out, the fight, the way back and the return of
// the troops. Both players' views are compared along the way, so the numbers in the two reports
// and in the stored records have to agree with one another.
TEST_F(MarchRulesTest, ARaidFightsTheCityReportsToBothAndComesHomeWithTheSurvivorsAndTheLoot) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    // The unit is an id in text form, which serves both as the key of the troops sent and as the
    // end of a city_unit key; idle is how many of it stand at home.
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    // Keys of city_unit join the city's id and the unit's id, so 1.1 is unit 1 in the player's
    // city 1. City ids count per player, which is why player 2's city is also 1.
    const double defendersBefore = records(2, "city_unit")["1.1"]["unit_count"].number();
    // The second client looks at the province, so it hears of the march and of the city's fate.
    call(two, "map/get_overlay_info", {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 1}}}))}});

    // The troops travel as JSON text inside the parameters. All the idle troops of the unit are
    // sent, so the count at home must drop to exactly 0 below.
    const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    EXPECT_TRUE(heard(sent, "EVENT_MARCH_RESULT"));
    // The answer's data is the id of the new army; with the city's id in front it becomes the
    // record's key, and with the unit's id behind it the key in army_unit.
    const std::string key = "1." + dataOf(sent).text();
    const Value army = records(1, "army")[key];
    EXPECT_EQ(army["state"], "advancing");
    EXPECT_EQ(army["ends"], army["dest_time"]);
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].integer(), idle);
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].integer(), 0);
    EXPECT_TRUE(heard(call(two, "map/get_province_info", {{"province_id", 1}}), "EVENT_MARCH_UPDATED"));

    // Another player's march arrives on the server's tick.
    now = army["dest_time"].number();
    // The tick settles marches whose dest_time has been reached, so the clock has to be moved
    // before it. Nothing would have arrived at the old time.
    server->tick();
    const Value after = call(two, "map/get_province_info", {{"province_id", 1}});
    EXPECT_TRUE(heard(after, "EVENT_TILE_UPDATED"));
    const std::vector<Value> theirs = reportsOf(two);
    const std::vector<Value> ours = reportsOf(one);
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(theirs[0]["combat_info"]["is_attacker"], false);
    EXPECT_EQ(ours[0]["combat_info"]["is_attacker"], true);
    // The result is one number shared by both reports and not turned round for the defender;
    // is_attacker tells a reader which side of it they are on.
    EXPECT_EQ(theirs[0]["combat_info"]["result"], ours[0]["combat_info"]["result"]);
    const std::string outcome = records(1, "army")[key]["outcome"].text();
    const bool won = outcome == "victory" || outcome == "total_victory";
    // A victory or a total victory gives 2, a draw 1 and anything else 3. The fight's outcome is
    // not fixed here, so the expected number is derived from the outcome stored on the army.
    EXPECT_EQ(ours[0]["combat_info"]["result"].integer(), won ? 2 : outcome == "draw" ? 1 : 3);
    // The tile knows two outcomes where the report knows three: 3 for a raid that won and 2 for
    // the rest, so a draw reads on the map like a raid beaten off.
    EXPECT_EQ(tileAt(placeOf(target))["last_state"].integer(), won ? 3 : 2);
    // The defender's city tells its client how the fight went, and when, so that it plays the battle in its streets.
    EXPECT_EQ(records(2, "city")["1"]["state"].integer(), won ? 3 : 2);
    EXPECT_EQ(records(2, "city")["1"]["state_time"].number(), now);
    EXPECT_EQ(records(2, "city_unit")["1.1"]["unit_count"].number(),
              defendersBefore - theirs[0]["defender"]["troops"]["1"]["lost"].number());
    // What the report says was lost must be what the army is short of: with 100 sent and 12 lost,
    // 88 are on the way home, and the same 88 must be back in the city at the end.
    const double survivors = idle - ours[0]["attacker"]["troops"][unit]["lost"].number();
    // The same record is used for the way back, with a new state, start_time and dest_time. It has
    // to be read again here, since army above holds the values of the way out.
    const Value returning = records(1, "army")[key];
    ASSERT_EQ(returning["state"], "returning");
    EXPECT_EQ(returning["outcome"], outcome);
    EXPECT_EQ(returning["start_time"].number(), now + 3) << "the battle plays before the way home";
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].number(), survivors);

    now = returning["dest_time"].number();
    // No tick is needed for the caller's own march: any call of the owner, even one that does
    // nothing, settles what is due, and the arrival is told in the answer to that call.
    const Value home = call(one, "city/noop");
    EXPECT_TRUE(heard(home, "EVENT_MARCH_ARRIVED"));
    // Once home, the army and its army_unit rows are removed and the survivors are counted in the
    // city again. A row left behind would count the troops twice.
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    EXPECT_FALSE(records(1, "army_unit")[key + "." + unit].isPresent());
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].number(), survivors);
}

TEST_F(MarchRulesTest, ARaidsReportNamesTheHeroWhoLedItAndTheDefendersHeroAtHome) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const auto [unit, idle] = someTroops(1);
    // Two troops are asked for because the first two rounds send one each, and the second sets out
    // without waiting for the first to come home.
    ASSERT_GE(idle, 2);
    std::string defendingHero;
    // The name is looked up through is_active, as the defender's hero is whichever one carries
    // that flag and not necessarily the one with key 1.
    for (const auto& [key, hero] : records(2, "hero").fields())
        if (hero["is_active"].integer() == 1)
            defendingHero = hero["name"].text();
    ASSERT_FALSE(defendingHero.empty());
    // The level is set to a known 7 so that the reports can be held to a fixed number, which must
    // come from the leading hero's record.
    server->change(1, [](Call& call) { call.player.set("hero", "1", {{"level", 7}}); });

    for (const int hero : {1, 0}) {
        SCOPED_TRACE(hero);
        const Value march = call(one, "march/attack",
                                 at(placeOf(target), {{"troops", json::encode(Value{{unit, 1}})}, {"use_hero", hero}}));
        ASSERT_EQ(errorOf(march), "");
        now = records(1, "army")["1." + dataOf(march).text()]["dest_time"].number();
        server->tick();
        // Reports come newest first, so front() is the fight just settled, although the reports of
        // earlier rounds are still in the box.
        const Value ours = reportsOf(one).front();
        const Value theirs = reportsOf(two).front();
        for (const Value& report : {ours, theirs}) {
            if (hero == 1) {
                EXPECT_EQ(report["attacker"]["hero"]["name"], records(1, "hero")["1"]["name"]);
                EXPECT_EQ(report["attacker"]["hero"]["level"], 7);
            } else {
                EXPECT_FALSE(report["attacker"]["hero"].isPresent()) << "no hero led the march";
            }
            EXPECT_EQ(report["defender"]["hero"]["name"], defendingHero) << "the hero at home stood with its city";
        }
    }

    // A captured or fallen hero stays the active one, yet neither stands with its city nor is named.
    for (const int status : {1, 2}) {
        SCOPED_TRACE(status);
        // Just the status changes and is_active stays 1, so a lookup that went by the active flag
        // alone would still name the hero and fail the check below.
        server->change(2, [&](Call& call) {
            for (const auto& [key, hero] : call.player.records("hero").fields())
                if (hero["is_active"].integer() == 1)
                    call.player.set("hero", key, {{"status", status}});
        });
        const Value march =
            call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{unit, 1}})}}));
        ASSERT_EQ(errorOf(march), "");
        now = records(1, "army")["1." + dataOf(march).text()]["dest_time"].number();
        server->tick();
        for (const Value& report : {reportsOf(one).front(), reportsOf(two).front()})
            EXPECT_FALSE(report["defender"]["hero"].isPresent());
    }
}

TEST_F(MarchRulesTest, AHuntsReportNamesTheHeroWhoLedTheArmy) {
    // Creatures share one overlay and are told apart by object_id; 1 is the wolf, whose report
    // names it creature_wolf_name in the tests below.
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    const Value sent =
        call(one, "march/attack", at(placeOf(wolf), {{"troops", json::encode(Value{{unit, 1}})}, {"use_hero", 1}}));
    ASSERT_EQ(errorOf(sent), "");
    now = records(1, "army")["1." + dataOf(sent).text()]["dest_time"].number();
    server->tick();
    // A hunt is reported in the same form as a raid, so the hero stands under attacker here too,
    // while target_type tells the two apart.
    const Value report = reportsOf(one).front();
    EXPECT_EQ(report["combat_info"]["target_type"], "creature");
    EXPECT_EQ(report["attacker"]["hero"]["name"], records(1, "hero")["1"]["name"]);
    EXPECT_EQ(report["attacker"]["hero"]["level"], records(1, "hero")["1"]["level"]);
}

/// The hero who leads an army's hunt or raid earns the foe's experience, as for one of its own blows; an army that no
/// hero led earns none.
TEST_F(MarchRulesTest, TheHeroWhoLedAnArmysHuntOrRaidEarnsTheFoesExperience) {
    // One kind of foe and the experience it is worth: 100 for the wolf and 150 for a computer-held
    // camp.
    struct Case {
        int overlay;
        double experience;
    };
    const auto [unit, idle] = someTroops(1);
    // Two foes, each met once with the hero and once without, make four marches of one troop.
    ASSERT_GE(idle, 4);
    for (const Case each :
         {Case{static_cast<int>(Overlay::Creature), 100}, Case{static_cast<int>(Overlay::PveCity), 150}}) {
        // The kind of creature matters because 100 is the wolf's experience. Camps are taken as
        // found, so the object_id is left out of the test for them.
        const Value foe = findTile([&](const Value& tile) {
            return tile["overlay"].integer() == each.overlay &&
                   (each.overlay != static_cast<int>(Overlay::Creature) || tile["object_id"].integer() == 1);
        });
        ASSERT_TRUE(foe.isPresent());
        for (const int hero : {1, 0}) {
            SCOPED_TRACE(std::to_string(each.overlay) + " led by " + std::to_string(hero));
            // Experience adds up over the rounds, so a round is measured by the difference. After
            // the wolf falls under the hero's march the total is already 100 higher, and the
            // camp's 150 comes on top of that.
            const double before = records(1, "hero")["1"]["experience"].number();
            const Value sent = call(one, "march/attack",
                                    at(placeOf(foe), {{"troops", json::encode(Value{{unit, 1}})}, {"use_hero", hero}}));
            ASSERT_EQ(errorOf(sent), "");
            const std::string key = "1." + dataOf(sent).text();
            now = records(1, "army")[key]["dest_time"].number();
            server->tick();
            // This is read while the army is still on its way back: the experience is earned when
            // the blow falls and does not wait for the march to come home.
            EXPECT_EQ(records(1, "hero")["1"]["experience"].number() - before, hero ? each.experience : 0);
            // The report tells of what the hero learnt, as the hero's own hunt does; none led, none is told of.
            const Value told = reportsOf(one).front()["hero"];
            // Without a leader the report has no hero part. An absent value reads as 0 for a
            // number and equals an empty Value, so the same two checks serve both cases.
            EXPECT_EQ(told["experience"].number(), hero ? each.experience : 0);
            EXPECT_EQ(told["name"], hero ? records(1, "hero")["1"]["name"] : Value());
            // The record now holds the dest_time of the way back. Waiting for it frees the troop
            // and the hero for the next round, as a hero already out could not lead again.
            now = records(1, "army")[key]["dest_time"].number();
            server->tick();
            ASSERT_FALSE(records(1, "army")[key].isPresent()) << "the march is home";
        }
    }
}

/// A rally on a beast tells its members of the hunt in a battle report, counts the kill of the blow that slays it, and
/// gives the hero who led it the beast's experience.
TEST_F(MarchRulesTest, ARallysKillIsReportedCountedAndEarnsItsHeroTheBeastsExperience) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    // With 1 health left, the blow of the single troop that is sent must slay the wolf; one troop
    // takes off 2.
    server->change(1, [&](Call& change) { change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1}}); });
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    call(one, "login/login");
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    // The count and the experience are taken before the rally, so the checks hold whatever the
    // player already had from logging in and founding the alliance.
    const size_t reportsBefore = reportsOf(one).size();
    const double experienceBefore = records(1, "hero")["1"]["experience"].number();
    const Value params =
        at(place, {{"troops", json::encode(Value{{unit, 1}})}, {"rally_time_option", 1}, {"use_hero", 1}});
    ASSERT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "");
    // A rally has two waits, first for the gathering and then for the march to the target. The
    // same record carries both in turn, so dest_time is read afresh on each pass and the clock set
    // one second beyond it.
    for (int leg = 0; leg < 2; ++leg) {
        for (const auto& [key, army] : records(1, "army").fields())
            if (army["type"] == "war")
                now = army["dest_time"].number() + 1;
        server->tick();
    }
    // This guards the rest of the test: the report of a slain beast, the counted kill and the full
    // reading of the hunt make sense once the tile has a death_time.
    ASSERT_TRUE(tileAt(place)["death_time"].isPresent()) << "the rally slew the wolf";
    const std::vector<Value> reports = reportsOf(one);
    ASSERT_EQ(reports.size(), reportsBefore + 1);
    EXPECT_EQ(reports.front()["combat_info"]["target_type"], "creature");
    EXPECT_EQ(reports.front()["combat_info"]["status"], "battlereport_beast_slain");
    EXPECT_EQ(reports.front()["defender_name_key"], "creature_wolf_name");
    EXPECT_EQ(reports.front()["attacker"]["hero"]["name"], records(1, "hero")["1"]["name"]);
    const Value profile = dataOf(call(one, "profile/get_player_info"));
    EXPECT_EQ(profile["monsters_killed"].number(), 1);
    // The same kill is kept in a second place, as monsters_hunted among the kingdom's figures. It
    // is read inside change because count needs the kingdom's store.
    server->change(1, [](Call& change) {
        EXPECT_EQ(ProfileStats::count(change.kingdom, change.player.id(), "monsters_hunted"), 1);
    });
    EXPECT_EQ(records(1, "hero")["1"]["experience"].number() - experienceBefore, 100);
    EXPECT_EQ(reports.front()["hero"]["experience"].number(), 100) << "the leader reads of its hero's experience";
    // The title is read through the mailbox, as the client would list it, and not from the
    // report's own body. A limit of 1 brings the newest message.
    const Value box = dataOf(call(one, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 1}}));
    EXPECT_EQ(box["message_list"].at(0)["preview"]["title"], "battlereport_title_rally_hunt")
        << "a rally's report says that the alliance's rally fought, whose troops it counts";
}

/// A wall's traps stay on the wall: a march that asks for them is refused, and a bot sends none out.
TEST_F(MarchRulesTest, TrapsStayOnTheWall) {
    const Value camp =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::Creature); });
    ASSERT_TRUE(camp.isPresent());
    call(one, "login/login");
    // Ten of unit 7, a trap, are put in the city. The march asks for two of them, so the refusal
    // cannot come from having too few.
    server->change(
        1, [](Call& change) { change.player.set("city_unit", kCityKey + ".7", {{"unit_id", 7}, {"unit_count", 10}}); });
    EXPECT_EQ(errorOf(call(one, "march/attack", at(placeOf(camp), {{"troops", json::encode(Value{{"7", 2}})}}))),
              kRequestFailed);
    EXPECT_EQ(records(1, "city_unit")[kCityKey + ".7"]["unit_count"].integer(), 10) << "no trap left the wall";
    // halfOfTroops is how a bot picks its troops. The count above 0 matters as much as the missing
    // trap, since an empty choice would also contain no trap.
    server->change(1, [](Call& change) {
        const Value half = halfOfTroops(change);
        EXPECT_FALSE(half["7"].isPresent()) << json::encode(half);
        EXPECT_GT(troopCount(half), 0) << "the other troops still go";
    });
}

/// Only what the client offers on another's city is fought: no attack or scout falls on an alliance-mate, on a new
/// player or under a truce, and a march whose target is spared on its way turns home without a fight.
TEST_F(MarchRulesTest, NoHostileMarchFallsOnAnAllyANewPlayerOrATruceEvenOnItsWay) {
    // One troop is enough for any of these marches, and the refused ones must take none from the
    // city, so the same troops value is used throughout.
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 2);
    const Value troops{{"troops", json::encode(Value{{unit, 1}})}};
    const std::string three = logIn("three");
    // A protected target, with the step that puts it under protection and the error that is due.
    // The step runs just before the checks, not when the table is built.
    struct Case {
        const char* target;
        int id;
        std::function<void()> spare;
        const char* refusal;
    };
    // The order of the rows counts. The first needs player 3 still new, and the last one ages that
    // same player, so swapping them would leave the first row without its protection.
    const Case cases[] = {
        {"a player minutes old", 3, [] {}, "world_target_under_truce"},
        {"an alliance-mate", 2,
         [&] {
             ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
             ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
         },
         "marchcontroller_invalid_target"},
        {"a city under a truce", 3,
         [&] {
             // Ageing comes first so that the newcomer's protection is over and the truce alone
             // spares the city. Both give the same refusal, so the one could otherwise hide the
             // lack of the other.
             call(three, "test/age");
             call(three, "test/truce", {{"seconds", 3600}});
         },
         "world_target_under_truce"},
    };
    for (const Case& spared : cases) {
        SCOPED_TRACE(spared.target);
        spared.spare();
        const Place city = placeOf(cityOfPlayer(spared.id));
        // A snapshot of the target's troops, compared as a whole afterwards: a refusal may not
        // cost the defender anything.
        const Value unitsBefore = records(spared.id, "city_unit");
        // The same target is tried by attack, scout and rally, which are separate requests. All
        // three must refuse with the same key.
        EXPECT_EQ(errorOf(call(one, "march/attack", at(city, troops))), spared.refusal);
        EXPECT_EQ(errorOf(call(one, "march/scout", at(city))), spared.refusal);
        EXPECT_EQ(errorOf(call(one, "alliancewar/declare_war", at(city, troops))), spared.refusal);
        EXPECT_TRUE(records(1, "army").empty()) << "nothing went out";
        EXPECT_TRUE(deepEqual(records(spared.id, "city_unit"), unitsBefore));
    }
    EXPECT_TRUE(reportsOf(one).empty());

    // The third's truce ends; an attack and a scout set out, and it raises another before they arrive.
    now += 3601;
    const Place city = placeOf(cityOfPlayer(3));
    // The truce lasted 3600 seconds and the clock has moved 3601, so the attack and the scouts are
    // accepted now. Protection is checked when they leave and again when they arrive.
    const Value attack = call(one, "march/attack", at(city, troops));
    ASSERT_EQ(errorOf(attack), "");
    ASSERT_EQ(errorOf(call(one, "march/scout", at(city))), "");
    // The new truce begins while both marches are under way, so the refusal at departure cannot
    // catch them and the check on arrival has to.
    call(three, "test/truce", {{"seconds", 3600}});
    const Value unitsBefore = records(3, "city_unit");
    now = records(1, "army")["1." + dataOf(attack).text()]["dest_time"].number() + 60;
    server->tick();
    // Going through the records, and not looking up one key, holds the scouts to the same state as
    // the attack.
    for (const auto& [key, army] : records(1, "army").fields())
        EXPECT_EQ(army["state"], "returning") << army["type"].text();
    EXPECT_TRUE(reportsOf(one).empty()) << "neither fought nor scouted";
    EXPECT_TRUE(reportsOf(three).empty());
    EXPECT_TRUE(deepEqual(records(3, "city_unit"), unitsBefore));
}

TEST_F(MarchRulesTest, TheSearchOffersEachFightOnceAndNotTheLessonsOwnCreature) {
    // The answer is keyed by the overlay's number as text; under it lies a list of entries that
    // map a level to the uid of a fight.
    const Value filters = dataOf(call(one, "map/get_active_tile_object_filters"));
    std::vector<std::string> creatures;
    for (const Value& entry : filters[std::to_string(static_cast<int>(WorldLayout::Overlay::Creature))].items()) {
        for (const auto& [level, uid] : entry.fields())
            creatures.push_back(uid.text());
    }
    // The whole list is compared, so a creature offered twice, a missing one or one too many all
    // fail, and so does a change of order.
    EXPECT_EQ(creatures, (std::vector<std::string>{"wmo_wolf", "wmo_golem", "wmo_drake"}));
    // Of the camps, only those that stand on the kingdom's tiles: no located target, nor the market's guard.
    std::vector<std::string> camps;
    for (const Value& entry : filters[std::to_string(static_cast<int>(WorldLayout::Overlay::PveCity))].items()) {
        for (const auto& [level, uid] : entry.fields())
            camps.push_back(uid.text());
    }
    EXPECT_EQ(camps, (std::vector<std::string>{"wmo_bandit_camp"}));
}

/// The fallen of both sides lie wounded in their hospitals as far as there are beds: the defenders' at once, the
/// attackers' once their march is home. Without a hospital they are dead.
TEST_F(MarchRulesTest, TheFallenOfARaidLieWoundedInTheirHospitals) {
    // The round without hospitals must come first, because a hospital once given stays. The second
    // round then fights with what the first has left on both sides.
    for (const bool hospitals : {false, true}) {
        SCOPED_TRACE(hospitals ? "with hospitals" : "without");
        if (hospitals) {
            ASSERT_EQ(errorOf(call(one, "test/hospital")), "");
            ASSERT_EQ(errorOf(call(two, "test/hospital")), "");
            // The defender's beds count from its next call on.
            call(two, "city/noop");
        }
        // Troops are picked anew in each round, as the first raid has cost the attacker some of
        // them.
        const auto [unit, idle] = someTroops(1);
        ASSERT_GT(idle, 0);
        // The wounded are counted before the fight and compared as a difference, so that nothing
        // left over from an earlier round is taken for this one's.
        const double raidersWounded = records(1, "city_unit")["1." + unit]["injured_count"].number();
        const double defendersWounded = records(2, "city_unit")["1.1"]["injured_count"].number();
        const Value sent =
            call(one, "march/attack", at(placeOf(cityOfPlayer(2)), {{"troops", json::encode(Value{{unit, idle}})}}));
        ASSERT_EQ(errorOf(sent), "");
        const std::string key = "1." + dataOf(sent).text();
        now = records(1, "army")[key]["dest_time"].number();
        server->tick();
        const Value report = reportsOf(two).front();
        const double theirLoss = report["defender"]["troops"]["1"]["lost"].number();
        const double ourLoss = report["attacker"]["troops"][unit]["lost"].number();
        // Both sides must have lost someone. With no losses the counts with and without a hospital
        // would be the same and the checks below would prove nothing.
        ASSERT_GT(theirLoss, 0);
        ASSERT_GT(ourLoss, 0);
        // If 30 defenders fall, 30 more lie wounded with a hospital and none without it. The
        // expected number assumes that the beds hold all of them.
        EXPECT_EQ(records(2, "city_unit")["1.1"]["injured_count"].number(),
                  defendersWounded + (hospitals ? theirLoss : 0));
        EXPECT_EQ(records(1, "city_unit")["1." + unit]["injured_count"].number(), raidersWounded)
            << "the raiders' wounded are still on their way";

        now = records(1, "army")[key]["dest_time"].number();
        // The way back ends with the owner's own call, and it is then that the army's wounded are
        // moved to the city's beds.
        call(one, "city/noop");
        EXPECT_FALSE(records(1, "army")[key].isPresent());
        EXPECT_EQ(records(1, "city_unit")["1." + unit]["injured_count"].number(),
                  raidersWounded + (hospitals ? ourLoss : 0));
    }
}

// The fight's losses are split into troops and traps from the report, and both profiles are then
// held to those sums, so the counters have to agree with what the players were told.
TEST_F(MarchRulesTest, ARaidCountsOnBothProfilesWithTheWoundedAndTheWallsTrapsApart) {
    ASSERT_EQ(errorOf(call(one, "test/hospital")), "");
    ASSERT_EQ(errorOf(call(two, "test/hospital")), "");
    call(two, "city/noop");
    // A new city's only traps are its spike pits.
    const std::string pits = "1.7";
    // Damaged traps are kept in the same injured_count as wounded troops, and the count before the
    // raid is needed to see what this raid added.
    const double damagedPits = records(2, "city_unit")[pits]["injured_count"].number();
    const auto [unit, idle] = someTroops(1);
    const Value sent =
        call(one, "march/attack", at(placeOf(cityOfPlayer(2)), {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    server->tick();
    // The clock moves a second time, now to the end of the way back, because the raiders' own
    // hospital count is added once they are home.
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");

    const Value report = reportsOf(two).front();
    double troopsLost = 0;
    double trapsLost = 0;
    for (const auto& [unitId, side] : report["defender"]["troops"].fields()) {
        // Traps are recognised by the deployment_group of their row in the content and not by a
        // fixed id. The report's keys are text, so the key is turned into a number to match the
        // row's id.
        bool trap = false;
        for (const Value& row : content.sheet("Unit").items())
            trap = trap ||
                   (row["id"].integer() == Value(std::string(unitId)).integer() && row["deployment_group"] == "trap");
        (trap ? trapsLost : troopsLost) += side["lost"].number();
    }
    ASSERT_GT(trapsLost, 0) << "the wall's traps stand in the defence";
    EXPECT_EQ(records(2, "city_unit")[pits]["injured_count"].number(), damagedPits + trapsLost)
        << "the fallen pits lie damaged at the wall, for its salvage";
    const double raidersLost = report["attacker"]["troops"][unit]["lost"].number();

    // Player 1 asks for both profiles, its own without an id and the other one by user_id.
    const Value raider = dataOf(call(one, "profile/get_player_info"));
    const Value defender = dataOf(call(one, "profile/get_player_info", {{"user_id", 2}}));
    // Seen from the raider: the defender's fallen are its kills, split into troops and traps, and
    // its own losses all found beds. The enemies it sent to hospital are the troops alone, since
    // traps have no beds.
    const std::pair<const char*, double> expected[] = {
        {"troops_killed", troopsLost},        {"traps_killed", trapsLost},          {"troops_lost", raidersLost},
        {"troops_hospitalized", raidersLost}, {"enemies_hospitalized", troopsLost},
    };
    for (const auto& [name, count] : expected)
        EXPECT_EQ(raider[name].number(), count) << name;
    // Who wins is left open, so the won and lost fights are added up. One raid must count once for
    // each player, as an attack here and as a defence there.
    EXPECT_EQ(raider["attacks_won"].number() + raider["attacks_lost"].number(), 1);
    EXPECT_EQ(defender["defenses_won"].number() + defender["defenses_lost"].number(), 1);
    EXPECT_EQ(defender["troops_lost"].number(), troopsLost);
    EXPECT_EQ(defender["traps_lost"].number(), trapsLost);
    EXPECT_EQ(defender["troops_hospitalized"].number(), troopsLost);
    EXPECT_EQ(defender["enemies_hospitalized"].number(), 0) << "the raiders' wounded came home to their own beds";
    // The shares of power are worked out from the player's records when the profile is asked for.
    EXPECT_EQ(raider["heroes_owned"].number(), 1) << "a new player's hero";
    EXPECT_GT(raider["building_power"].number(), 0);
    EXPECT_GT(defender["trap_power"].number(), 0);
    // The two shares are parts of the player's whole power, so their sum may not exceed it; other
    // parts may make up the rest.
    EXPECT_LE(raider["building_power"].number() + raider["trap_power"].number(), raider["power"].number());
}

TEST_F(MarchRulesTest, LegsTakeTheTimeTheClientWorksOut) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const Place from = cityOf(1);
    const Place to = placeOf(target);
    // Places are given by chunk and tile, while the distance needs grid coordinates, so a place
    // goes through pointOf first.
    const auto grid = [](const Place& place) {
        const Point point = pointOf(place);
        return MarchMaths::GridPoint{point.x, point.y};
    };
    const double tiles = MarchMaths::TileDistance(grid(from), grid(to));
    // Swordsmen march at 75 and archers at 70: the slowest sets the pace.
    const Value sent = call(one, "march/attack", at(to, {{"troops", json::encode(Value{{"1", 5}, {"2", 5}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const Value army = records(1, "army")["1." + dataOf(sent).text()];
    const double share = 0; // neither city stands in the wonder's area
    // With units of speed 75 and 70 in one army the leg is worked out at 70. The test calls the
    // same MarchMaths function for its expectation, so it checks which speed and distance go in
    // and not the formula itself.
    EXPECT_EQ(army["dest_time"].number() - army["start_time"].number(), MarchMaths::Duration(tiles, 70, share, 1));
    // Scouts go at their own speed, whatever the troops.
    const Value scouts = call(one, "march/scout", at(to));
    const Value scout = records(1, "army")["1." + dataOf(scouts).text()];
    // The scouts cover the same distance at 150, a speed of their own that the troops left at home
    // do not affect.
    EXPECT_EQ(scout["dest_time"].number() - scout["start_time"].number(), MarchMaths::Duration(tiles, 150, 0, 1));

    // The scouted city's owner hears of the scouts over the city, by the city and the kind of march.
    now = scout["dest_time"].number();
    server->tick();
    // Events reach player 2 in the answer to its next call, among other messages, so the arrivals
    // are filtered out by type and name and must come to exactly one.
    std::vector<Value> arrivals;
    for (const Value message : call(two, "city/noop").items())
        if (message["type"] == "event" && message["content"]["name"] == "EVENT_MARCH_ARRIVED")
            arrivals.push_back(message["content"]["data"]);
    ASSERT_EQ(arrivals.size(), 1u);
    // The dest_id is the city's id as its owner counts it, and type 3 stands for the scouts'
    // march.
    EXPECT_EQ(arrivals[0]["dest_id"], 1);
    EXPECT_EQ(arrivals[0]["type"], 3);
    EXPECT_EQ(arrivals[0]["name"], records(1, "empire")["1"]["name"]);
    // Its reports tell who sent the scouts, from which city, to which place.
    const std::vector<Value> told = reportsOf(two);
    const auto scouted =
        std::ranges::find_if(told, [](const Value& report) { return report["scout_name"].isPresent(); });
    // The search must have found a report before it is dereferenced below; an ASSERT ends the test
    // here if it has not.
    ASSERT_NE(scouted, told.end());
    EXPECT_EQ((*scouted)["scout_name"], records(1, "empire")["1"]["name"]);
    EXPECT_EQ((*scouted)["scout_location"]["chunk_id"], from.chunk);
    EXPECT_EQ((*scouted)["scout_location"]["tile_id"], from.tile);
    EXPECT_EQ((*scouted)["location"]["tile_id"], to.tile);
    EXPECT_EQ(
        std::ranges::count_if(reportsOf(one), [](const Value& report) { return report["scout_name"].isPresent(); }), 0)
        << "the scout's own report is of what it saw";
}

TEST_F(MarchRulesTest, RecallSpeedUpAndResyncWorkOnTheMarchesOfTheCaller) {
    // The farthest city gives the longest leg. The march must still be on its way after a speed-up
    // and five seconds, otherwise there would be nothing left to recall.
    const Value target = farthestCity();
    ASSERT_TRUE(target.isPresent());
    const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 5}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    const double start = records(1, "army")[key]["start_time"].number();
    const double end = records(1, "army")[key]["dest_time"].number();

    // Half of what is left of the leg goes with a march speed-up.
    now = start + 2;
    const Value faster =
        call(one, "speedup_inventory/use_march_speedup", {{"army_id", key}, {"item_id", 901}, {"buy", 1}});
    ASSERT_EQ(errorOf(faster), "");
    // The rest of the leg is halved and rounded up to whole seconds. On a leg of 60 seconds, 58
    // are left at start + 2, so the army is then due at now + 29.
    EXPECT_EQ(records(1, "army")[key]["dest_time"].number(), now + std::ceil((end - now) / 2));
    EXPECT_EQ(records(1, "army")[key]["speedup_used"].integer(), 1);

    // Called back, it takes as long to come home as it had marched.
    now += 3;
    const Value recalled = call(one, "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", 1}});
    ASSERT_EQ(errorOf(recalled), "");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    // It has marched for 2 seconds before the speed-up and 3 after it, so the way back takes 5.
    // The time is what counts here, not the distance that the speed-up gained.
    EXPECT_EQ(records(1, "army")[key]["dest_time"].number(), now + 5);
    // The army is already returning, so a second recall is refused.
    EXPECT_EQ(errorOf(call(one, "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", 1}})),
              "marchcontroller_could_not_recall");

    // Both requests must be answered without an error: one with the list of the caller's army ids
    // as JSON text, the other with an empty list of units.
    const Value resync = call(one, "march/resync_armies", {{"armies", json::encode(Value::list({dataOf(sent)}))}});
    EXPECT_EQ(errorOf(resync), "");
    EXPECT_EQ(errorOf(call(one, "march/sync_march", {{"units", "[]"}})), "");
}

/// The horn of return names no item: the caller's own is used up, for every march out, and kept when none is out.
TEST_F(MarchRulesTest, TheHornOfReturnCallsEveryMarchHomeForTheHornHeld) {
    // The count is read from the records on every call, so the same expression shows the stock
    // before and after each recall.
    const auto horns = [&] { return records(1, "EmpireInventory")["903"]["item_count"].number(); };
    ASSERT_EQ(horns(), 1);
    // The horn is held at this point, so the refusal is about the marches alone, and the check
    // after it shows that a refused call uses nothing up.
    EXPECT_EQ(errorOf(call(one, "march/recall_all")), "marchcontroller_could_not_recall") << "no march is out";
    EXPECT_EQ(horns(), 1);

    const Value target = farthestCity();
    ASSERT_TRUE(target.isPresent());
    std::vector<std::string> keys;
    // Two marches go out so that one horn can be seen to bring back more than one of them.
    for (int i = 0; i < 2; ++i) {
        const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 5}})}}));
        ASSERT_EQ(errorOf(sent), "");
        keys.push_back("1." + dataOf(sent).text());
    }
    now += 3;
    ASSERT_EQ(errorOf(call(one, "march/recall_all")), "");
    for (const std::string& key : keys)
        EXPECT_EQ(records(1, "army")[key]["state"], "returning") << key;
    // One horn has been spent for both marches; a horn taken per march would not have sufficed.
    EXPECT_EQ(horns(), 0);
    // The stock is empty and the marches are already on their way home. The error that comes back
    // is the one about the missing horn.
    EXPECT_EQ(errorOf(call(one, "march/recall_all")), "userinventorycontroller_not_enough_items");
}

TEST_F(MarchRulesTest, TheGearThatTheLeadingHeroWearsStrengthensItsMarch) {
    // A blade of the highest quality at its first star, a ruby in its first socket and an enchantment, worn by hero 1.
    const Value blade{{"slot_id", 1},
                      {"item_id", 4},
                      {"craft_type", 0},
                      {"quality", 6},
                      {"star_level", 1},
                      {"gem1", 201},
                      {"gem2", 0},
                      {"gem3", 0},
                      {"gem4", 0},
                      {"equip_slot", 4},
                      {"equip_hero", 0},
                      {"self_destruct_ts", 0},
                      {"enchanted_level_benefits", Value{{"troop_attack", 1.0}}}};
    double without = 0;
    double worn = 0;
    double idleWorn = 0;
    // The three values are read within one change, so nothing but equip_hero differs between the
    // first and the second. Setting that one field has to leave the rest of the blade as it was.
    server->change(1, [&](Call& call) {
        call.player.set("craftitem", "1", blade);
        without = bonusValue(call, "troop_attack", 1);
        call.player.set("craftitem", "1", {{"equip_hero", 1}});
        worn = bonusValue(call, "troop_attack", 1);
        // The same worn blade is asked for on behalf of hero 2, who does not wear it.
        idleWorn = wornGearValue(call, 2, "troop_attack");
    });
    // The gear adds 1.0995 in all, of which 1.0 is the enchantment's troop_attack. The tolerance
    // allows for the rounding of floating-point sums.
    EXPECT_NEAR(worn - without, 0.09 + 0.0075 + 0.002 + 1.0, 1e-9);
    EXPECT_EQ(idleWorn, 0) << "only the wearer gains";

    // The same troops against the same city: led by the hero in its gear first, then by no hero against a garrison
    // that the first raid has thinned. The stronger march still loses the smaller share.
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const auto [unit, idle] = someTroops(1);
    // Half the troops, rounded down, go out twice in equal number: of 101 idle troops, 50 and 50.
    // The second march does not have to wait for the first to return.
    const double sent = std::floor(idle / 2);
    // With at least 20 troops a single loss shifts the share by no more than a twentieth, fine
    // enough to compare the two marches.
    ASSERT_GE(sent, 20);
    std::vector<double> shares;
    for (const int hero : {1, 0}) {
        const Value march =
            call(one, "march/attack",
                 at(placeOf(target), {{"troops", json::encode(Value{{unit, sent}})}, {"use_hero", hero}}));
        ASSERT_EQ(errorOf(march), "");
        const std::string key = "1." + dataOf(march).text();
        EXPECT_EQ(records(1, "army")[key]["hero_id"].integer(), hero);
        now = records(1, "army")[key]["dest_time"].number();
        server->tick();
        // The losses are divided by the number sent, which gives the share that fell.
        shares.push_back(reportsOf(one).front()["attacker"]["troops"][unit]["lost"].number() / sent);
    }
    EXPECT_LT(shares[0], shares[1]) << "led in gear " << shares[0] << ", without a hero " << shares[1];
}

TEST_F(MarchRulesTest, TheHeroLeadsOneMarchAtATime) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const Value first =
        call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 2}})}, {"use_hero", 1}}));
    ASSERT_EQ(errorOf(first), "");
    EXPECT_EQ(records(1, "army")["1." + dataOf(first).text()]["hero_id"].integer(), 1);
    // The clock has not moved since the first march left, so hero 1 is still out. The request is
    // refused as a whole; it does not go out without a hero.
    EXPECT_EQ(errorOf(call(one, "march/attack",
                           at(placeOf(target), {{"troops", json::encode(Value{{"1", 2}})}, {"use_hero", 1}}))),
              "marchcontroller_hero_unavailable");
}

// Three marches are the most that may be out at once for this player, and scouts count towards
// that number as armies do.
TEST_F(MarchRulesTest, TheFourthMarchIsRefusedWithTheContentsKey) {
    const Value target = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::City) && tile["user_id"].integer() == 2;
    });
    ASSERT_TRUE(target.isPresent());
    for (int march = 0; march < 3; ++march)
        ASSERT_EQ(errorOf(call(one, "march/scout", at(placeOf(target)))), "");
    EXPECT_EQ(errorOf(call(one, "march/scout", at(placeOf(target)))), "marchcontroller_over_march_limit");
    // This attack carries no troops at all and still gets the error about the limit, so the number
    // of marches is checked before the troops are.
    EXPECT_EQ(errorOf(call(one, "march/attack", at(placeOf(target), {{"troops", "{}"}}))),
              "marchcontroller_over_march_limit");
}

TEST_F(MarchRulesTest, AnArmyStrikesAComputerHeldCityAndComesHomeWhole) {
    const Value camp =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::PveCity); });
    ASSERT_TRUE(camp.isPresent());
    const Place place = placeOf(camp);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    // The tile as it was before the raid, to compare its health with afterwards.
    const Value before = tileAt(place);

    const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    server->tick();
    const Value struck = tileAt(place);
    // A camp that was never struck may have no health stored, in which case its full max_health is
    // taken as the value before the raid.
    EXPECT_LT(struck["health"].number(), before["health"].number(struck["max_health"].number()));
    EXPECT_EQ(struck["display_state"], 3) << "the camp stands, beaten";
    // The time of the raid is stored with the state, and must be the moment of arrival.
    EXPECT_EQ(struck["display_ts"].number(), now);
    // Its defenders are what is left of its strength, one for each blow of a troop.
    EXPECT_EQ(json::encode(struck["troops"]), json::encode(Value::list({std::ceil(struck["health"].number() / 2)})));
    const Value returning = records(1, "army")[key];
    ASSERT_EQ(returning["state"], "returning");
    // The army has the same number of troops after the raid as before it, as a camp costs its
    // raiders none.
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].integer(), idle);
    // The raiders carry the camp's loot home, and the player reads of the raid.
    EXPECT_EQ(json::encode(returning["loot"]), R"({"cur_food":2000,"cur_wood":2000})");
    const std::vector<Value> reports = reportsOf(one);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["combat_info"]["target_type"], "camp");
    EXPECT_EQ(reports[0]["defender_name_key"], "pve_city_bandits_name");
    EXPECT_EQ(reports[0]["attacker"]["troops"][unit]["sent"].integer(), idle);
    EXPECT_EQ(json::encode(reports[0]["loot"]), R"({"cur_food":2000,"cur_wood":2000})");
    EXPECT_EQ(soloPointsFor(kBattleRule), 100) << "the raid reads as a victory, so the solo event counts a battle won";

    now = returning["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].integer(), idle);

    // A raid that takes the last of its health razes it, and its tile says so from that raid on.
    server->change(1, [&](Call& change) { change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1}}); });
    // The whole army can go again because it came home complete just before. With 1 health left on
    // the camp, its blows are more than enough.
    const Value razing = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(razing), "");
    now = records(1, "army")["1." + dataOf(razing).text()]["dest_time"].number();
    server->tick();
    const Value razed = tileAt(place);
    EXPECT_TRUE(razed["death_time"].isPresent());
    // A razed camp shows state 2, where a beaten camp that still stands shows 3.
    EXPECT_EQ(razed["display_state"], 2);
    EXPECT_EQ(razed["display_ts"].number(), now);
    EXPECT_EQ(json::encode(razed["troops"]), "[0]") << "no defenders are left";
    // The first raid brought 100 points and this one another 100, so razing the camp counts as one
    // more battle won and nothing beyond that.
    EXPECT_EQ(soloPointsFor(kBattleRule), 200);

    // Nor does an army march on an empty tile, which is no city of any kind.
    const Value empty = findTile([](const Value& tile) { return !tile["overlay"].isPresent(); });
    // The map may have no empty tile to offer, and the refusal is checked just when there is one.
    if (empty.isPresent()) {
        EXPECT_EQ(errorOf(call(one, "march/attack", at(placeOf(empty), {{"troops", json::encode(Value{{unit, 1}})}}))),
                  "marchcontroller_invalid_target");
    }
}

/// A creature is hunted by any player's army, with or without an alliance: the army's blows wound it, the blow that
/// slays it brings its spoils, and the hunters read of the hunt. A beast gone by the time the army comes is not fought.
TEST_F(MarchRulesTest, AnArmyWithoutAnAllianceHuntsAWolfAndBringsHomeItsSpoils) {
    ASSERT_EQ(records(1, "membership").size(), 0u) << "the hunter has no alliance";
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    // Sends one troop, moves the clock to its arrival and returns the army's record as it stands
    // after the blow, which is at the start of its way home.
    const auto hunt = [&] {
        const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
        EXPECT_EQ(errorOf(sent), "");
        const std::string key = "1." + dataOf(sent).text();
        now = records(1, "army")[key]["dest_time"].number();
        server->tick();
        return records(1, "army")[key];
    };
    ASSERT_GT(tileAt(place)["max_health"].number(), 0);
    // The wolf must be unhurt at the start, or the difference to max_health below would include
    // older wounds.
    ASSERT_EQ(tileAt(place)["health"], tileAt(place)["max_health"]) << "the wolf is unhurt";
    EXPECT_EQ(hunt()["state"], "returning");
    EXPECT_EQ(tileAt(place)["max_health"].number() - tileAt(place)["health"].number(), 2) << "one troop's blow";
    const Value struck = reportsOf(one).front();
    EXPECT_EQ(struck["combat_info"]["status"], "battlereport_beast_struck") << "a beast still standing was not beaten";
    EXPECT_EQ(struck["foe"]["health_before"].number() - struck["foe"]["health"].number(), 2)
        << "the report tells of the blow";
    EXPECT_EQ(soloPointsFor(kBattleRule), 100) << "an army home whole from a hunt has won its battle";

    // Health is cut to 1 so that the next single blow, worth 2, slays the wolf.
    server->change(1, [&](Call& change) { change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1}}); });
    hunt();
    EXPECT_TRUE(tileAt(place)["death_time"].isPresent());
    const Value report = reportsOf(one).front();
    EXPECT_EQ(report["combat_info"]["target_type"], "creature");
    EXPECT_EQ(report["combat_info"]["status"], "battlereport_beast_slain");
    EXPECT_EQ(report["defender_name_key"], "creature_wolf_name");
    // The hunt has ticked once, for the arrival, and the army is still on its way back. The
    // materials are therefore already credited when the beast falls.
    EXPECT_EQ(records(1, "EmpireCraftResource")["1"]["item_count"].integer(), 2) << "the wolf's iron";
    // The tile still shows the wolf's remains, but its death_time rules it out as a target.
    EXPECT_EQ(errorOf(call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}))),
              "marchcontroller_invalid_target")
        << "a slain wolf is no target";
}

/// One attack of the hero takes off what its level's row gives as its base creature attack, or its kind's own raw
/// damage where the combat constants say so; a level past the table reads the last row.
TEST_F(MarchRulesTest, TheHerosBlowOnACreatureIsItsLevelsBaseAttackFromTheContent) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    Value levels = content.sheet("HeroLevel");
    ASSERT_GE(levels.size(), 2u);
    // Writes a base attack into one row of the level table. Nothing puts the row back afterwards,
    // so the test relies on a Value taken from the sheet still referring to the content itself.
    const auto attackAt = [&](std::size_t index, double attack) {
        Value benefit = levels.at(index)["benefit"];
        benefit.set("hero_base_attack", attack);
    };
    // Row 0 belongs to level 1 and row 1 to level 2, and the last one has to serve for any higher
    // level. Three different numbers show which row was read.
    attackAt(0, 40);
    attackAt(1, 70);
    attackAt(levels.size() - 1, 95);
    struct Case {
        int level;
        bool ownDamage;
        double blow;
    };
    // Level 999 lies past the table and must fall back on the last row's 95. The last case has the
    // level of the second one but takes the kind's own 55 instead of 70.
    const Case cases[] = {{1, false, 40}, {2, false, 70}, {999, false, 95}, {2, true, 55}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.level);
        // The constant is written in both directions on every round, as the content keeps what the
        // round before it has set.
        Value constants = content.sheet("CombatSheetConstants");
        constants.set("CUSTOM_HERO_CREATURE_DAMAGE", each.ownDamage ? "TRUE" : "FALSE");
        Value firstKind = content.sheet("CustomHeroDefinition").at(0);
        firstKind.set("creature_raw_damage", 55);
        double attack = 0;
        // Every round starts with 1000 health on the wolf, more than any of these blows takes. The
        // attack bonus is read after the level is set, in the same state in which the blow will
        // fall.
        server->change(1, [&](Call& change) {
            change.player.set("hero", "1", {{"level", each.level}, {"energy_updated_ts", 0}});
            change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1000}});
            attack = forceBonus(change, "troop_attack", 1);
        });
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
        // The base attack is raised by the troop attack bonus: 40 with a bonus of 0.01 takes off
        // 40.4.
        EXPECT_NEAR(1000 - tileAt(place)["health"].number(), each.blow * (1 + attack), 1e-9);
    }
}

TEST_F(MarchRulesTest, ACreatureLosesHealthThenDiesLiesAsACorpseAndIsGone) {
    const Value creature =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::Creature); });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    // Without full energy the hero strikes a single blow, which wounds the creature and does not
    // kill it.
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    const Value hurt = tileAt(place);
    EXPECT_LT(hurt["health"].number(), hurt["max_health"].number());
    EXPECT_FALSE(hurt["death_time"].isPresent());
    // Energy is stored multiplied by 3600, so a full 100 reads as 360000, and a blow must have
    // brought it below that.
    EXPECT_LT(records(1, "hero")["1"]["energy_x_3600"].number(), 100 * 3600);

    // Enough attacks kill it; it lies until the defence has played and a while after.
    for (int attack = 0; attack < 200 && !tileAt(place)["death_time"].isPresent(); ++attack) {
        // Ten minutes between the attacks let the hero's energy come back, and full_energy then
        // spends what there is. The loop's limit of 200 keeps the test from running for ever if
        // the creature never dies.
        now += 600;
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    }
    const Value dead = tileAt(place);
    ASSERT_TRUE(dead["death_time"].isPresent());
    EXPECT_EQ(dead["health"].number(), 0);
    // The time of death is set 9 seconds after the last blow, not at the blow itself.
    EXPECT_EQ(dead["death_time"].number(), now + 9);
    EXPECT_NE(errorOf(call(one, "march/attack_creature", at(place))), "");
    // This is 59 seconds past the death_time and the corpse still lies there. One second more
    // makes 60, and the tile is emptied, so the two ticks stand on both sides of the limit.
    now += 9 + 59;
    server->tick();
    EXPECT_TRUE(tileAt(place)["overlay"].isPresent());
    now += 1;
    server->tick();
    EXPECT_FALSE(tileAt(place)["overlay"].isPresent());
}

TEST_F(MarchRulesTest, TheHerosBlowsOnAWolfGiveExperienceAReportAndOnItsDeathMaterialsForGear) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    EXPECT_EQ(records(1, "hero")["1"]["experience"].number(), 100);
    std::vector<Value> reports = reportsOf(one);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["foe"]["name"], "creature_wolf_name");
    EXPECT_EQ(reports[0]["foe"]["level"].integer(), 3);
    // The hero's first level gives 150, raised by 1 percent, so the blow takes off 151.5.
    EXPECT_DOUBLE_EQ(reports[0]["foe"]["health_before"].number() - reports[0]["foe"]["health"].number(), 150 * 1.01)
        << "the first level's attack, raised by the level's troop attack";
    EXPECT_EQ(reports[0]["hero"]["experience"].number(), 100);
    EXPECT_EQ(reports[0]["slain"], false);
    EXPECT_TRUE(reports[0]["rewards"].empty());

    // The blow that slays it gives its spoils: enough iron and leather for a first helm.
    for (int attack = 0; attack < 20 && !tileAt(place)["death_time"].isPresent(); ++attack) {
        // The hero's energy has time to come back between the attacks; the wolf's health decides
        // how many are needed.
        now += 600;
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    }
    ASSERT_TRUE(tileAt(place)["death_time"].isPresent());
    reports = reportsOf(one);
    EXPECT_EQ(reports.front()["slain"], true);
    EXPECT_EQ(json::encode(reports.front()["rewards"]), R"({"mat_iron1":2,"mat_leather1":2})");
    // The rewards named in the report must also be in the player's stock, where iron has key 1 and
    // leather key 7.
    EXPECT_EQ(records(1, "EmpireCraftResource")["1"]["item_count"].integer(), 2);
    EXPECT_EQ(records(1, "EmpireCraftResource")["7"]["item_count"].integer(), 2);
    EXPECT_GE(records(1, "hero")["1"]["level"].integer(), 2) << "seven blows of 100 experience pass level 2";
    // Several blows were struck, but the kill is counted once, for the one that slew the wolf.
    EXPECT_EQ(dataOf(call(one, "profile/get_player_info"))["monsters_killed"].number(), 1);
}

/// A player whose hero, army or rally has struck a beast, even one that still stands, is spared the lessons that teach
/// the hunt: the hunting grounds tell them they know it, and the city's lesson on the map sends them to no wolf.
TEST_F(MarchRulesTest, AHuntThatLeavesItsBeastStandingSparesTheHuntingLessons) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    // A way of striking the wolf, with its name for the trace. The three hunts share one wolf, so
    // none of them may kill it.
    struct Case {
        const char* by;
        std::function<void()> hunt;
    };
    const std::vector<Case> cases = {
        {"the hero",
         [&] { ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), ""); }},
        {"the army",
         [&] {
             const auto [unit, idle] = someTroops(1);
             ASSERT_GT(idle, 0);
             // A single troop takes just 2 off the wolf, which leaves it standing for the rally
             // that follows.
             const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
             ASSERT_EQ(errorOf(sent), "");
             now = records(1, "army")["1." + dataOf(sent).text()]["dest_time"].number();
             server->tick();
         }},
        {"a rally of the player's alliance",
         [&] {
             const auto [unit, idle] = someTroops(1);
             call(one, "login/login");
             ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
             const Value params = at(place, {{"troops", json::encode(Value{{unit, 1}})}, {"rally_time_option", 1}});
             ASSERT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "");
             // It gathers, then sets out, then strikes.
             for (int leg = 0; leg < 2; ++leg) {
                 // The rally's stages share one record, so its dest_time is looked up again for
                 // the gathering and for the strike.
                 for (const auto& [key, army] : records(1, "army").fields())
                     if (army["type"] == "war")
                         now = army["dest_time"].number() + 1;
                 server->tick();
             }
         }},
    };
    // Gives the steps of one lesson as text, id and parameters joined by a colon, as the server
    // would send them now. Asking before and after the hunt shows what has changed.
    const auto lesson = [&](int sliceId) {
        std::vector<std::string> steps;
        const Value data = dataOf(call(one, "tutorial/get_session_data", {{"category", 2}}));
        for (const Value& slice : data["slices"].items())
            if (slice["slice_id"].integer() == sliceId)
                for (const Value& step : slice["steps"].items())
                    steps.push_back(step["step_id"].text() + ":" + step["action_params"].text());
        return steps;
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.by);
        // The player's figures are wiped before each case. The hunt of the case before would
        // otherwise already count, and the lesson would not start out with false.
        server->change(1, [](Call& change) { change.kingdom.remove("player_stats", "1"); });
        const std::vector<std::string> finderBefore = lesson(207);
        ASSERT_EQ(finderBefore, std::vector<std::string>{"2501:tile_finder[false]"});
        const size_t homeBefore = lesson(211).size();
        ASSERT_EQ(homeBefore, 2u) << "the city's lesson on the map leads to a wolf";

        const Value before = tileAt(place);
        // An ASSERT that fails inside the lambda leaves just the lambda, not the test, so the
        // checks after it have to establish for themselves that the wolf was struck.
        each.hunt();
        ASSERT_LT(tileAt(place)["health"].number(), before["health"].number(before["max_health"].number()))
            << "the wolf is struck";
        ASSERT_FALSE(tileAt(place)["death_time"].isPresent()) << "the wolf still stands";
        EXPECT_EQ(lesson(207), std::vector<std::string>{"2501:tile_finder[true]"});
        const std::vector<std::string> home = lesson(211);
        ASSERT_EQ(home.size(), 1u);
        // Of the two steps just one is left, and it is known by its id; the parameters after the
        // colon are not part of the check.
        EXPECT_EQ(home[0].substr(0, 5), "2901:");
    }
}

TEST_F(MarchRulesTest, TheHerosEnergyCostReductionLowersWhatABlowOnACreatureTakes) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    // A wolf's blow costs 10; the hero has 5.
    server->change(1, [this](Call& call) {
        // The update time is set to the present, so no time has passed in which energy could have
        // come back, and the hero has exactly 5.
        call.player.set("hero", "1", {{"energy_x_3600", 5 * 3600}, {"energy_updated_ts", now}});
    });
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))),
              "hero_not_enough_energy");
    server->change(1, [](Call& call) { call.player.set("empirebonus", "1", {{"hero_energy_cost_reduction", 0.5}}); });
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    // A reduction of 0.5 turns the cost of 10 into 5, exactly what the hero had, so nothing
    // remains. It also shows that a blow may use up the last of the energy.
    EXPECT_EQ(records(1, "hero")["1"]["energy_x_3600"].number(), 0);
}

TEST_F(MarchRulesTest, ASoloLimitLetsItsAttacksThroughAndGivesThemBackOneAtATime) {
    // The golem and the drake share one solo limit in the sample.
    const Value creature = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 2;
    });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    // The record of the limit exists before the first attack and starts at its full 5.
    EXPECT_EQ(records(1, "UserAttackDataLimit")["solo_limit_elite"]["attacks_remaining"].integer(), 5);
    // The hero's energy pays for five attacks on a golem.
    for (int attack = 0; attack < 5; ++attack)
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "") << attack;
    const Value spent = records(1, "UserAttackDataLimit")["solo_limit_elite"];
    EXPECT_EQ(spent["attacks_remaining"].integer(), 0);
    // The tile counts the blows as a streak, one step for each of the five attacks.
    EXPECT_EQ(tileAt(place)["streak_level"].integer(), 5);
    now += 400; // the energy of one attack, before the first attack comes back
    // There is energy for a blow again, so this refusal can come from the limit alone.
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))),
              "attack_data_limit_reached");
    now = spent["refill_ts"].number() + 1200;
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    // Full energy would pay for more blows than the limit has given back. The attack is still
    // accepted, takes what is there and leaves 0, not a negative number.
    EXPECT_EQ(records(1, "UserAttackDataLimit")["solo_limit_elite"]["attacks_remaining"].integer(), 0)
        << "all energy takes only what the limit had left";
}

TEST_F(MarchRulesTest, APeaceShieldWaitsWhileAMarchIsOutToFight) {
    // Any tile with a resource level can be gathered from, so the first one found will do.
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const auto [unit, idle] = someTroops(1);
    ASSERT_EQ(errorOf(call(one, "march/gather", at(placeOf(resource), {{"troops", json::encode(Value{{unit, 1}})}}))),
              "");
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}})), "") << "gathering fights nobody";

    // The shield already in use does not keep its owner from sending scouts, and this march is
    // accepted.
    ASSERT_EQ(errorOf(call(one, "march/scout", at(placeOf(cityOfPlayer(2))))), "");
    // The same item was accepted a moment ago with only the gatherers out, so what stands in its
    // way now is the scouts: they count as a march that is out to fight.
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}, {"buy", true}})),
              "buff_offensive_armies_out");
}

} // namespace
} // namespace veldrane::sandbox
