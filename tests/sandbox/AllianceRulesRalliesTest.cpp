/*
 * Plays alliance members and rivals against a test server and checks the requests' answers, the
 * stored records, the events heard and the battle reports. A test sends requests under a player's
 * session, sets the shared clock past a march's arrival and calls tick, and the server then
 * resolves what has fallen due. Reading events takes them off the player's queue, so a call whose
 * result is dropped clears old news and later counts cover just what came after it. States that
 * would take long to reach in play are written straight into the records, through the test
 * requests or through change.
 */
#include "support/AllianceRules.h"

// The alliance's rules for rallies on cities and their defence, members' gifts and marks on rivals.

namespace veldrane::sandbox {
namespace {

/// The places of a defence are the reinforcements of the city that a rival's rally is after, each under its march's
/// key: the defending alliance hears of one that sets out, stands there, turns home or is gone, and the rally's own
/// places stay the attackers'.
TEST_F(AllianceRulesTest, ADefencesPlacesAreTheReinforcementsOfTheCityThatARallyIsAfter) {
    // The jump comes before three's session starts, so it ages the players who are already there,
    // among them two, whose city is the target.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    // One and two share the defending alliance, three leads the attackers' one. Two owns the city
    // and one is the ally who reinforces it, so news about the defence can be told apart from news
    // about the attack.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/create_alliance", {{"name", "Ash Riders"}, {"tag", "ASH"}})), "");
    // The embassy goes straight into two's records, in place before one sends any troops to that
    // city.
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    // The same tile serves twice: as the target of three's rally and as the destination of one's
    // reinforcements. That shared place is what ties the reinforcements to the war.
    const Value city = records(2, "city")["1"]["map"];
    Value declare{{"province_id", city["province_id"]}, {"chunk_id", city["chunk_id"]}, {"tile_id", city["tile_id"]}};
    declare.set("rally_time_option", 3);
    // Troops travel as JSON text inside the request, mapping a unit's id to its count, and not as
    // a nested value.
    declare.set("troops", json::encode(Value{{"1", 10}}));
    ASSERT_EQ(errorOf(call("three", "alliancewar/declare_war", declare)), "");
    const std::vector<Value> began = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    // Role 2 marks the defending side. One hears it as an ally of the target, and two gets the
    // same role when it asks about the war further down.
    EXPECT_EQ(began[0]["role"], 2);
    EXPECT_TRUE(began[0]["slots"].empty()) << "the rally's leader holds no place of the defence";
    // The alliance in the event is the attackers' own, so it is passed on as the attacker. Both
    // sides send this same question, and the answer differs by who asks: three gets the rally's
    // places, two the city's reinforcements.
    const Value asked{{"war_id", began[0]["war_id"]}, {"attacker_id", began[0]["alliance_id"]}};
    EXPECT_EQ(dataOf(call("three", "alliancewar/get_war_info", asked))["slots"].size(), 1u) << "the leader's own";
    // Both queues are emptied here, so that the counts after the first reinforcement cover that
    // march alone.
    events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    events("three", "EVENT_WAR_RALLY_SLOT_UPDATE");

    // The answer to the request is the bare number of the army. With the city's prefix it finds
    // the army's record, whose key field names the march, and that key is what the defence uses as
    // the place's id.
    const auto sendTroops = [&](double count) {
        Value reinforce = city;
        reinforce.set("troops", json::encode(Value{{"1", count}}));
        const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
        // EXPECT and not ASSERT, since ASSERT leaves through a bare return, which does not compile
        // in a lambda that gives back a value.
        EXPECT_EQ(errorOf(sent), "");
        return records(1, "army")["1." + dataOf(sent).text()]["key"].text();
    };
    const std::string first = sendTroops(10);
    // The recall below cuts the army's number out after the last dot of this key, so the test
    // stops here if there is no dot.
    ASSERT_NE(first.find('.'), std::string::npos) << "a reinforcement's place is named by its march's key";
    // Two hears of it as the city's owner, though one sent the march. The event carries the
    // defence's war key and names one as the user.
    std::vector<Value> heard = events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["war_key"], began[0]["war_key"]);
    EXPECT_EQ(heard[0]["slot_id"], first);
    EXPECT_EQ(heard[0]["status"], 1) << "on its way";
    EXPECT_EQ(heard[0]["user_id"], 1);
    EXPECT_EQ(heard[0]["total_rallied_troop_count"].number(), 10);
    EXPECT_GT(heard[0]["timer"].number(), 0);
    EXPECT_TRUE(events("three", "EVENT_WAR_RALLY_SLOT_UPDATE").empty()) << "the attackers do not hear of it";
    const std::string second = sendTroops(1);
    heard = events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    // The newest event stands last, so the back of the list is the one for the second march.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()["slot_id"], second);
    EXPECT_EQ(heard.back()["total_rallied_troop_count"].number(), 1);

    // Both stand in the city: the defence's record and its events name them ready.
    for (const auto& [key, army] : records(1, "army").fields())
        clock = std::max(clock, army["dest_time"].number() + 1);
    // The clock is one past the later of the two arrivals, so this single tick brings in both
    // marches.
    server->tick();
    // A later event for the same place overwrites the earlier one, so the map ends up with the
    // last status told for each place, however many updates came.
    std::map<std::string, int> statuses;
    for (const Value& slot : events("two", "EVENT_WAR_RALLY_SLOT_UPDATE"))
        statuses[slot["slot_id"].text()] = slot["status"].integer();
    EXPECT_EQ(statuses, (std::map<std::string, int>{{first, 2}, {second, 2}})) << "both stand ready";
    const Value defence = dataOf(call("two", "alliancewar/get_war_info", asked));
    EXPECT_EQ(defence["role"], 2);
    ASSERT_EQ(defence["slots"].size(), 2u);
    // A set leaves the order of the places out of the comparison. The count of two was checked
    // before, so a place listed twice would show up as a missing key.
    std::set<std::string> places;
    for (const Value& slot : defence["slots"].items())
        places.insert(slot["slot_id"].text());
    EXPECT_EQ(places, (std::set<std::string>{first, second}));
    EXPECT_EQ(dataOf(call("three", "alliancewar/get_war_info", asked))["slots"].size(), 1u)
        << "the attackers still see only the rally's places";

    // The first is called home: its place is cleared; the other stands on.
    const auto armyOf = [](const std::string& key) { return "1." + key.substr(key.rfind('.') + 1); };
    // The recall wants the army's record key and not the march's. The helper keeps what follows
    // the last dot and puts the city's prefix before it: a march key ending in .7 gives 1.7.
    ASSERT_EQ(errorOf(call("one", "inventory/use_march_recall",
                           {{"army_id", armyOf(first)}, {"item_id", 902}, {"buy", "true"}})),
              "");
    std::vector<Value> cleared = events("two", "EVENT_WAR_RALLY_SLOT_CLEAR");
    // The place is cleared by the recall itself: no tick has run since, and the troops are still
    // on their way back.
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["slot_id"], first);
    EXPECT_EQ(cleared[0]["war_key"], began[0]["war_key"]);
    ASSERT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].size(), 1u);
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].at(0)["slot_id"], second);
    // Now the recalled march gets home as well. The loop below allows a repeated clear for its
    // place but none for the second one.
    clock = records(1, "army")[armyOf(first)]["dest_time"].number() + 1;
    server->tick();
    for (const Value& again : events("two", "EVENT_WAR_RALLY_SLOT_CLEAR"))
        EXPECT_EQ(again["slot_id"], first) << "the other stands on";
    ASSERT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].size(), 1u);

    // A reinforcement that is gone without turning home, as one that falls to the last troop, leaves its place too.
    server->change(1, [&](Call& call) { endMarch(call.kingdom, call.player, call.kingdom.record("march", second)); });
    // The march was ended directly on its stored record, with no recall request and no tick after
    // it, so this clear has to come from ending the march.
    cleared = events("two", "EVENT_WAR_RALLY_SLOT_CLEAR");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.back()["slot_id"], second);
    EXPECT_TRUE(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].empty());
}

// One leads with 20 troops, three joins with 30, and two, who is in no alliance, is the target.
// The test follows the 50 through forming, marching, battle and the way home, checking at each
// stage where the troops are counted.
TEST_F(AllianceRulesTest, ARallyFormsAtTheLeadersCityWaitsForItsMembersAndFightsWithAllTheirTroops) {
    // The target's shield as a new player is over.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Three has to be in the same alliance as one before the rally starts, since it finds the war
    // in the alliance's list and joins from there.
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"rally_time_option", 1},
                  {"troops", json::encode(Value{{"1", 20}})}};
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");

    // The leader's formation hears of its march, which forms at its city without a timed leg and takes no march slot.
    const std::vector<Value> sent = events("one", "EVENT_MARCH_RESULT");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]["sent"].truthy());
    EXPECT_EQ(sent[0]["army_type"], "war");
    // The event gives the bare army number, while the records are keyed by city and army, hence
    // the prefix that is put before it throughout.
    const Value forming = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    EXPECT_EQ(forming["state"], "forming");
    EXPECT_FALSE(forming["ends"].truthy());
    EXPECT_EQ(forming["war_id"], 1);
    // The leader's troops leave the city's count as soon as the rally is declared, though the
    // march stays at the city: 60 less 20 leaves 40.
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"], 40);

    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    // A join names the war by its id together with the alliance that leads it, both taken from the
    // list that three was shown.
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war",
                           {{"war_id", war["war_id"]},
                            {"alliance_id", war["alliance_id"]},
                            {"troops", json::encode(Value{{"1", 30}})}})),
              "");
    const std::vector<Value> joined = events("three", "EVENT_MARCH_RESULT");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]["army_type"], "rally");
    // The member's march is an army of its own in three's records. It travels to one's city and
    // not to the target.
    const Value toPoint = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    EXPECT_EQ(toPoint["state"], "advancing");
    EXPECT_EQ(toPoint["dest_tile_id"], records(1, "city")["1"]["map"]["tile_id"]) << "the rally point";

    // A speed-up on the way brings the member's arrival forward, and the leader's side hears of its place's new time.
    clock += 2;
    const std::string armyKey = "1." + joined[0]["army_id"].text();
    // The item is bought and used in one request, so three needs none in its stock.
    ASSERT_EQ(errorOf(call("three", "speedup_inventory/use_march_speedup",
                           {{"army_id", armyKey}, {"item_id", 901}, {"buy", "true"}})),
              "");
    const Value sooner = records(3, "army")[Key(armyKey)];
    EXPECT_LT(sooner["dest_time"].number(), toPoint["dest_time"].number());
    // The leader hears of the new arrival in two forms: timer_end is the moment itself, equal to
    // the army's dest_time, and timer is what is left of it counted from the clock.
    const std::vector<Value> retimed = events("one", "EVENT_WAR_RALLY_SLOT_SPEEDUP");
    ASSERT_EQ(retimed.size(), 1u);
    EXPECT_EQ(retimed[0]["user_id"], 3);
    EXPECT_EQ(retimed[0]["war_id"], war["war_id"]);
    EXPECT_EQ(retimed[0]["timer_end"], sooner["dest_time"]);
    EXPECT_EQ(retimed[0]["timer"].number(), sooner["dest_time"].number() - clock);

    // At the rally point the member's march waits, and its place is ready.
    clock = toPoint["dest_time"].number() + 1;
    // The clock was set by the arrival time from before the speed-up. That is later than the new
    // one, so the member has surely reached the rally point.
    server->tick();
    const std::vector<Value> ready = events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    // Earlier updates, such as the one for joining, may still be queued, so the newest decides and
    // the list need only not be empty.
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back()["status"], 2);
    const Value waiting = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    EXPECT_EQ(waiting["state"], "busy");
    // With no end time the waiting march is not on a timed leg. What moves the rally on is the
    // leader's order to attack.
    EXPECT_FALSE(waiting["ends"].truthy());

    // It sets out with every member's troops, and fights once it arrives.
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    // The update that announces the departure carries the arrival time at the target, and the test
    // uses it below to set the clock for the battle.
    const std::vector<Value> setOut = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(setOut.size(), 1u);
    const Value marching = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    EXPECT_EQ(marching["state"], "advancing");
    // On the road to the target the leader's march carries the sum of both shares, 20 and 30.
    EXPECT_EQ(marching["troops"]["1"], 50);
    EXPECT_EQ(marching["dest_time"], setOut[0]["timer_end"]);
    // Taken before the battle, so that the loss can be measured afterwards against the same
    // record.
    const Value defenders = records(2, "city_unit");

    clock = setOut[0]["timer_end"].number() + 1;
    server->tick();
    EXPECT_EQ(events("three", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    // After the battle the joint force is split again: the leader's and the member's armies return
    // separately, each under its own owner with its own survivors.
    const Value leaderHome = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    const Value memberHome = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    ASSERT_EQ(leaderHome["state"], "returning");
    ASSERT_EQ(memberHome["state"], "returning");
    EXPECT_EQ(memberHome["dest_tile_id"], map["tile_id"]) << "each member goes home from the target";
    EXPECT_EQ(leaderHome["outcome"], memberHome["outcome"]);
    // Neither share of the survivors may be larger than what that player sent, 20 for the leader
    // and 30 for the member.
    EXPECT_LE(leaderHome["troops"]["1"].number(), 20);
    EXPECT_LE(memberHome["troops"]["1"].number(), 30);
    const Value box = dataOf(call("one", "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
    ASSERT_EQ(box["message_list"].size(), 1u);
    // The report is JSON text inside the mail's attachment. Text that cannot be decoded becomes an
    // empty Value, whose sent count cannot equal 50, so the check below fails instead of the
    // decoding going unnoticed.
    const Value report =
        json::decode(box["message_list"].at(0)["attachments"].at(0)["payload"].text()).value_or(Value());
    EXPECT_EQ(report["attacker"]["troops"]["1"]["sent"], 50);
    // Rounding in the split must neither lose nor invent a soldier. If 33 of the 50 survived,
    // shares of 13 and 20 would pass, while 13 and 19 would not.
    EXPECT_EQ(leaderHome["troops"]["1"].number() + memberHome["troops"]["1"].number(),
              report["attacker"]["troops"]["1"]["survived"].number())
        << "the survivors are shared out whole";
    EXPECT_LT(records(2, "city_unit")["1.1"]["unit_count"].number(), defenders["1.1"]["unit_count"].number())
        << "the defender lost troops";
    // The mask picks out one bit of the state, so other flags that the city may carry do not
    // disturb the check.
    EXPECT_EQ(records(2, "city")["1"]["state"].integer() & 0x1000000, 0x1000000) << "its city fought a war";
    for (const char* who : {"one", "three", "two"}) {
        const Value box = dataOf(call(who, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        EXPECT_EQ(box["message_list"].size(), 1u) << who << " has the battle's report";
    }

    // Home again, each member has its survivors back.
    clock = std::max(leaderHome["dest_time"].number(), memberHome["dest_time"].number()) + 1;
    // The two marches may land at different times, so the clock goes past the later one before the
    // tick.
    server->tick();
    EXPECT_FALSE(records(3, "army")[Key("1." + joined[0]["army_id"].text())].isPresent());
    // Three had 60 and sent 30, so 30 stayed in the city and the survivors are added to them. The
    // army's record is gone by then, so no troops are counted twice.
    EXPECT_EQ(records(3, "city_unit")["1.1"]["unit_count"].number(), 30 + memberHome["troops"]["1"].number());
}

/// A member's beast goes with the member's march to the rally and on with the leader's; the leader's own beast of
/// the same kind, left at home, stays there; the member's comes home with the member.
TEST_F(AllianceRulesTest, AMembersBeastMarchesInARallyAndTheLeadersStaysAtHome) {
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    // Both players unlock the same beast, so a rally that looked up its beast by kind alone could
    // take the leader's by mistake.
    for (const char* who : {"one", "three"}) {
        ASSERT_EQ(errorOf(call(who, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
        ASSERT_EQ(errorOf(call(who, "beast/unlock_beast", {{"beast_id", 1}})), "");
    }
    // Reads the record afresh at each call, so the same helper shows the beast before, during and
    // after the march.
    const auto drakeOf = [&](int id) { return records(id, "beast_unit")["1.1"]; };
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"rally_time_option", 1},
                  {"troops", json::encode(Value{{"1", 20}})}};
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const std::string leaderArmy = "1." + events("one", "EVENT_MARCH_RESULT").at(0)["army_id"].text();
    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    // The beast goes in the troop map beside the soldiers, as one unit of id 9, although its own
    // record lives in a table apart.
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war",
                           {{"war_id", war["war_id"]},
                            {"alliance_id", war["alliance_id"]},
                            {"troops", json::encode(Value{{"1", 30}, {"9", 1}})}})),
              "");
    const std::string memberArmy = "1." + events("three", "EVENT_MARCH_RESULT").at(0)["army_id"].text();
    EXPECT_FALSE(drakeOf(3)["is_in_city"].truthy()) << "the member's drake is on its way";
    // The beast's record holds the bare army number, and with the prefix it must name the very
    // march that three just sent.
    EXPECT_EQ("1." + drakeOf(3)["army_id"].text(), memberArmy);
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy());

    clock = records(3, "army")[Key(memberArmy)]["dest_time"].number() + 1;
    server->tick();
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const Value marching = records(1, "army")[Key(leaderArmy)];
    // One declared the rally with units of id 1 alone, so this single 9 in its march can only be
    // three's beast.
    EXPECT_EQ(marching["troops"]["9"], 1) << "the rally carries the member's drake";
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy()) << "and leaves the leader's at home";
    // The leader's beast must not be tied to the march either: no army number, although the march
    // runs under the leader's name and holds a beast of that kind.
    EXPECT_FALSE(drakeOf(1)["army_id"].isPresent());

    clock = marching["dest_time"].number() + 1;
    server->tick();
    const Value memberHome = records(3, "army")[Key(memberArmy)];
    ASSERT_EQ(memberHome["state"], "returning");
    // The leader's and the member's marches have separate ways home, so the clock is set past the
    // later arrival.
    clock = std::max(records(1, "army")[Key(leaderArmy)]["dest_time"].number(), memberHome["dest_time"].number()) + 1;
    server->tick();
    EXPECT_FALSE(records(3, "army")[Key(memberArmy)].isPresent());
    EXPECT_TRUE(drakeOf(3)["is_in_city"].truthy()) << "the member's drake is home";
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy());
    // A returning army's soldiers are added to the city's unit counts. A beast must come back
    // through its own record instead and leave no unit record of id 9 in either city.
    EXPECT_FALSE(records(1, "city_unit")["1.9"].isPresent());
    EXPECT_FALSE(records(3, "city_unit")["1.9"].isPresent());
}

/// A member who leaves the alliance leaves its rallies with it: the others see its place cleared, its march turns
/// back, and the next to join takes a place of its own. A leader who leaves ends its rally.
TEST_F(AllianceRulesTest, AMemberWhoLeavesTheAllianceLeavesItsRallyAndALeaderWhoLeavesEndsIt) {
    clock += kNewPlayerShield + 1;
    for (const char* name : {"three", "four"})
        sessions[name] = server->startSession(name)["session"]["key"].text();
    for (const char* name : {"one", "three", "four"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "") << name;
    const Value map = records(2, "city")["1"]["map"];
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war",
                           {{"province_id", map["province_id"]},
                            {"chunk_id", map["chunk_id"]},
                            {"tile_id", map["tile_id"]},
                            {"rally_time_option", 1},
                            {"troops", json::encode(Value{{"1", 20}})}})),
              "");
    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    // Gives back the error text, empty when the join went through, so the caller can stop the test
    // with an ASSERT of its own.
    const auto join = [&](const std::string& who, int troops) {
        return errorOf(call(who, "alliancewar/join_war",
                            {{"war_id", war["war_id"]},
                             {"alliance_id", war["alliance_id"]},
                             {"troops", json::encode(Value{{"1", troops}})}}));
    };
    ASSERT_EQ(join("three", 30), "");
    ASSERT_EQ(join("four", 10), "");
    // Empties the leader's queue of the updates that the two joins caused.
    events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    // Maps each place to the user who holds it, as seen by the one who asks, so that one
    // comparison covers both who is in the rally and which numbers they hold.
    const auto placesOf = [&](const std::string& who) {
        std::map<int, int> places;
        for (const Value& slot : dataOf(call(who, "alliancewar/get_war_list"))["1"].at(0)["slots"].items())
            places[slot["slot_id"].integer()] = slot["user_id"].integer();
        return places;
    };
    // The leader holds place 1 and the members follow in the order they joined: three in 2, four
    // in 3.
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {2, 3}, {3, 4}}));

    // Two units of travel are behind three when it leaves, and the return below takes exactly as
    // long.
    clock += 2;
    const Value onTheWay = records(3, "army")["1.1"];
    // Three must still be on the road here. At the rally point it would be waiting, and the return
    // time checked below would not follow from these two units.
    ASSERT_EQ(onTheWay["state"], "advancing");
    ASSERT_EQ(errorOf(call("three", "alliance/leave_alliance")), "");
    const std::vector<Value> cleared = events("one", "EVENT_WAR_RALLY_SLOT_CLEAR");
    ASSERT_EQ(cleared.size(), 1u);
    // The clear names the place by number, 2, which three held before it left.
    EXPECT_EQ(cleared[0]["slot_id"], 2);
    EXPECT_EQ(cleared[0]["war_key"], war["war_key"]);
    // Four keeps place 3: the places are not closed up when one falls empty.
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {3, 4}}));
    const Value turned = records(3, "army")["1.1"];
    EXPECT_EQ(turned["state"], "returning");
    EXPECT_EQ(turned["dest_time"].number(), clock + 2) << "back the way it came so far";

    // Back in the alliance and home again, it joins anew in a place past the member who stayed.
    clock += 3;
    // The way back takes 2 and the clock moved by 3, so this tick ends the march and removes its
    // record before three joins again.
    server->tick();
    ASSERT_FALSE(records(3, "army")["1.1"].isPresent());
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(join("three", 30), "");
    // The new place follows the highest one held, 3, and so becomes 4. Counting the two places
    // left and adding one would give 3, which four still holds.
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {3, 4}, {4, 3}}));

    // The leader leaves: the rally ends for every member, and one still on the way turns home at the rally point.
    const Value toPoint = records(4, "army")["1.1"];
    // Four's arrival time was read just before this, while its march was still advancing. The end
    // of the rally does not turn that march round at once.
    ASSERT_EQ(errorOf(call("one", "alliance/leave_alliance")), "");
    EXPECT_EQ(events("four", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    // The war is gone from the list as soon as the leader leaves, with no tick needed.
    EXPECT_TRUE(dataOf(call("four", "alliancewar/get_war_list"))["1"].empty());
    EXPECT_FALSE(records(1, "army")["1.1"].isPresent()) << "the leader's troops never left its city";
    clock = toPoint["dest_time"].number() + 1;
    server->tick();
    EXPECT_EQ(records(4, "army")["1.1"]["state"], "returning");
}

/// A rally whose target raises a truce while the rally marches is spared its battle: the marches go home whole.
/// A rally that beats a city leaves the war's emoji over the city from the battle on; the war tells its sides which.
TEST_F(AllianceRulesTest, ARallyThatBeatsACityLeavesTheWarsEmojiOverIt) {
    clock += kNewPlayerShield + 1;
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // A strong rally on a city with no one left to defend it.
    server->change(1, [](Call& change) { change.player.set("city_unit", "1.1", {{"unit_count", 3000}}); });
    // All of two's units are set to zero against a rally of 2000. The emoji depends on a victory,
    // so the outcome must not hang on the strength of the defence.
    server->change(2, [](Call& change) {
        for (const auto& [key, units] : change.player.records("city_unit").fields())
            change.player.set("city_unit", key, {{"unit_count", 0}});
    });
    const Value map = records(2, "city")["1"]["map"];
    // Kept as plain numbers, since the place is used both in the requests and to build the key of
    // the tile's record.
    const WorldLayout::Place place{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    // The tile belongs to the kingdom and not to a player, so it is read inside a change made in
    // one's name and handed out through a local value. Nothing is written.
    const auto tile = [&] {
        Value record;
        server->change(1, [&](Call& change) { record = change.kingdom.record("tile", WorldLayout::tileKey(place)); });
        return record;
    };
    // No rally time is given here, and the request is accepted without it.
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war",
                           {{"province_id", place.province},
                            {"chunk_id", place.chunk},
                            {"tile_id", place.tile},
                            {"troops", json::encode(Value{{"1", 2000}})}})),
              "");
    const Value war = dataOf(call("one", "alliancewar/get_war_list"))["1"].at(0);
    EXPECT_EQ(war["defeat_emoji"], 1) << "the sample's war emoji";
    EXPECT_FALSE(tile()["defeat_emoji"].isPresent()) << "none before the battle";
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    // Its timer_end is the arrival at the target, and the clock is set one past it.
    const Value setOut = events("one", "EVENT_WAR_RALLY_UPDATE").at(0);
    clock = setOut["timer_end"].number() + 1;
    server->tick();
    const Value beaten = tile();
    // Only the word is looked for, so the outcome's text may say more about the kind of victory.
    for (const auto& [key, army] : records(1, "army").fields())
        EXPECT_NE(army["outcome"].text().find("victory"), std::string::npos) << "the rally won";
    EXPECT_EQ(beaten["defeat_emoji"], 1);
    // The stamp is the time of the tick that fought the battle, one later than the arrival time in
    // the event.
    EXPECT_EQ(beaten["defeat_emoji_ts"].number(), clock);
    EXPECT_EQ(beaten["user_id"], 2) << "the city is still its owner's";
    // The map's answer for the tile carries the emoji to anyone who looks.
    const Value shown = call("two", "map/get_map_tile_info",
                             {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}});
    EXPECT_EQ(shown.at(0)["content"]["data"]["defeat_emoji"], 1) << json::encode(shown);
}

// The truce is raised after the rally has set out and before it arrives. The attack was allowed
// when it was ordered, so what is tested is the check made on arrival.
TEST_F(AllianceRulesTest, ARallyOnACityThatRaisesATruceOnItsWayGoesHomeWithoutABattle) {
    clock += kNewPlayerShield + 1;
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"troops", json::encode(Value{{"1", 10}})}};
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const Value war = dataOf(call("one", "alliancewar/get_war_list"))["1"].at(0);
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const Value setOut = events("one", "EVENT_WAR_RALLY_UPDATE").at(0);
    // The defenders' whole unit table is kept from before the arrival and compared in full
    // afterwards, so a change to any unit would show.
    const Value defenders = records(2, "city_unit");
    // The truce is written into two's city directly, running from now for 3600. It must still hold
    // when the march lands, or the battle would be fought after all.
    ASSERT_EQ(
        errorOf(call(
            "two", "test/set",
            {{"table", "citybuff"},
             {"key", "1.1"},
             {"record",
              json::encode(Value{{"buff_id", 1}, {"status", 1}, {"start_time", clock}, {"end_time", clock + 3600}})}})),
        "");
    clock = setOut["timer_end"].number() + 1;
    server->tick();
    for (const auto& [key, army] : records(1, "army").fields()) {
        EXPECT_EQ(army["state"], "returning");
        EXPECT_EQ(army["troops"]["1"], 10) << "no one fell";
    }
    EXPECT_TRUE(deepEqual(records(2, "city_unit"), defenders));
    // Declared outside the callback, which hands nothing back, so that the tile can be checked
    // after the change is done.
    Value spared;
    server->change(1, [&](Call& change) {
        spared = change.kingdom.record(
            "tile",
            WorldLayout::tileKey({map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()}));
    });
    EXPECT_FALSE(spared["defeat_emoji"].isPresent()) << "a city that no battle beat wears no emoji";
    // With no battle there is no report, neither for the attacker nor for the city's owner.
    for (const char* who : {"one", "two"})
        EXPECT_EQ(dataOf(call(who, "email/get_message_set", {{"mailbox_id", 2}}))["message_list"].size(), 0u) << who;
}

// One's three gifts reach two, who opens one by its id and the other two in a batch, after which
// the list is empty. One's own list stays empty throughout.
TEST_F(AllianceRulesTest, AMembersGiftsReachTheOthersAndOpenInBatches) {
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "send_gifts"}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_GIFT_READY").size(), 3u);
    EXPECT_TRUE(dataOf(call("one", "gift/get_alliance_gifts"))["gifts"].empty()) << "nobody gives to themselves";
    const Value gifts = dataOf(call("two", "gift/get_alliance_gifts"))["gifts"];
    // The count is checked before the first gift is read out of the list.
    ASSERT_EQ(gifts.size(), 3u);

    // A gift is named by its alliance together with its own id, both as the list gave them.
    const Value opened =
        dataOf(call("two", "gift/open_alliance_gift_by_id",
                    {{"group_id", gifts.at(0)["alliance_id"]}, {"gift_id", gifts.at(0)["allianceawardedgift_id"]}}));
    EXPECT_EQ(opened["result"], 1);
    EXPECT_EQ(opened["gift"]["status"], 2);
    // Two gifts are left after the single one was opened. A count of 0 in the request still opens
    // both, and the count in the answer is the number opened.
    const Value first = dataOf(call("two", "gift/open_all_alliance_gifts", {{"count", 0}}));
    EXPECT_EQ(first["unfinished"], false) << "two gifts fit one batch";
    EXPECT_EQ(first["count"], 2);
    EXPECT_EQ(first["content"].size(), 2u);
    EXPECT_TRUE(dataOf(call("two", "gift/get_alliance_gifts"))["gifts"].empty());
}

// One marks two's city, and the mark is followed through its comment, the scouts' reports, two's
// joining of the alliance and its removal. Members hold the mark in their own records, so both the
// pinning and the removal have to reach all of them.
TEST_F(AllianceRulesTest, AMarkOnARivalCityReachesEveryMemberUntilItIsRemoved) {
    std::string city;
    for (const auto& [key, record] : records(2, "city").fields())
        city = std::string(key);
    const Value target{{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", city}};
    // The refusal comes while one is in no alliance. The same request goes through once the
    // alliance exists and the city is a real one.
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "alliance_error_not_member");
    // The tag is given in small letters, and two joins later with OWL, so tags have to match
    // whatever their case.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark",
                           {{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", 999}})),
              "battle_mark_error_no_city");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    const Value marks = records(1, "AllianceBattleMark");
    std::string key;
    Value mark;
    // Counted because the mark's key is not known beforehand: the loop keeps the last key it sees,
    // which is the right one only if there is exactly one.
    int count = 0;
    for (const auto& [markKey, record] : marks.fields()) {
        key = std::string(markKey);
        mark = record;
        ++count;
    }
    ASSERT_EQ(count, 1);
    EXPECT_EQ(mark["owner_user_id"], 1);
    // A mark lasts 86400 from the moment it is made, one day on a clock of seconds.
    EXPECT_EQ(mark["expiry_time"].number(), clock + 86400);

    Value comment = deepCopy(target);
    comment.set("comment", "strike them at the first light of dawn");
    // The text sent has 38 characters and the answer has 17, so a long comment is cut short and
    // not refused.
    EXPECT_EQ(dataOf(call("one", "alliance_battle_mark/update_battle_mark_comment", comment)).text().size(), 17u);
    // The scouts tell where the target's hero is, as its owner's records stand.
    const auto heroStatus = [&] {
        // Asks again at each call and looks the mark up by its key in the answer for all marks, so
        // that a change in two's records shows at once.
        return dataOf(call("one", "alliance_battle_mark/get_all_battle_mark_info"))[Key(key)]["herostatus"].text();
    };
    const auto setTwo = [&](const char* table, const char* recordKey, const Value& record) {
        call("two", "test/set", {{"table", table}, {"key", recordKey}, {"record", json::encode(record)}});
    };
    EXPECT_EQ(heroStatus(), "city");
    // An army that names the hero is enough for it to count as marched, whatever else the army's
    // record lacks.
    setTwo("army", "1.7", {{"hero_id", 1}});
    EXPECT_EQ(heroStatus(), "marched");
    // The army from the step before is still there, so a hero's own status outranks its march: 1
    // reads as captured and, further down, 2 as executed.
    setTwo("hero", "1", {{"status", 1}});
    EXPECT_EQ(heroStatus(), "captured");
    setTwo("hero", "1", {{"status", 2}});
    EXPECT_EQ(heroStatus(), "executed");
    // The answer for a single mark must agree with the answer for all of them.
    EXPECT_EQ(dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target))["herostatus"], "executed");
    setTwo("hero", "1", {{"status", 0}});
    // They also tell whether a truce shields the city, and only while it lasts.
    const auto shield = [&] {
        return dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target))["peaceshield"].text();
    };
    EXPECT_EQ(shield(), "inactive");
    const Value truce = dataOf(call("one", "test/buff", {{"uid", "buff_truce"}}));
    // The id goes into the buff records below, so the test stops here if the server does not know
    // the truce by that name.
    ASSERT_TRUE(truce.isNumber());
    setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock + 3600}});
    EXPECT_EQ(shield(), "active");
    // The status still says 1, and only the end time has changed, to one before the clock. So the
    // end time decides whether the shield holds.
    setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock - 1}});
    EXPECT_EQ(shield(), "inactive") << "a truce that has ended shields nothing";

    // Two joins and marks nothing of its own alliance, nor is the mark on its city pinned anew; it can still be
    // commented and taken down. A lapsed mark can be neither refreshed nor removed.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_TRUE(records(2, "AllianceBattleMark")[Key(key)].isPresent()) << "a newcomer holds the alliance's marks";
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "battle_mark_error_own_alliance");
    // Kept before the clock moves by 60. A refresh that went through in spite of its error would
    // push the expiry 60 later, and the comparison below would show it.
    const double expiry = records(1, "AllianceBattleMark")[Key(key)]["expiry_time"].number();
    clock += 60;
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/refresh_battle_mark", target)),
              "battle_mark_error_own_alliance");
    EXPECT_EQ(records(1, "AllianceBattleMark")[Key(key)]["expiry_time"].number(), expiry);
    Value ally = target;
    ally.set("comment", "friend now");
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/update_battle_mark_comment", ally)), "");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/remove_battle_mark", target)), "");
    EXPECT_FALSE(records(1, "AllianceBattleMark")[Key(key)].isPresent());
    // The removal was asked for by one and has to take the mark out of two's records too.
    EXPECT_FALSE(records(2, "AllianceBattleMark")[Key(key)].isPresent());
    // Two is still in the same alliance, yet the answer is that there is no mark. So the mark is
    // looked up before the question whose city it is.
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/refresh_battle_mark", target)), "battle_mark_error_not_found");
}

/// The scouts of a mark tell whether its city has moved since it was marked; with the road scouts' boost, also how far
/// and where to, and with the gate scouts' boost how long its truce lasts.
TEST_F(AllianceRulesTest, AMarksScoutsTellOfItsCitysMovesSinceItWasMarked) {
    const Value target{{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", 1}};
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const auto setTwo = [&](const char* table, const char* recordKey, const Value& record) {
        call("two", "test/set", {{"table", table}, {"key", recordKey}, {"record", json::encode(record)}});
    };
    // The moves below take the item from two's stock and buy none, so nine are laid in beforehand
    // for the four moves.
    setTwo("EmpireInventory", "3401", {{"item_id", 3401}, {"item_count", 9}});
    const auto placeOfTwo = [&] {
        const Value map = records(2, "city")["1"]["map"];
        return WorldLayout::Place{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    };
    // Two moves to the first free tile of that chunk.
    const auto teleportTwo = [&](int province, int chunk) {
        // The tiles of a chunk are tried in order from 1 to 256 until one is free.
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string error = errorOf(call("two", "inventory/use_target_teleport",
                                                   {{"province_id", province},
                                                    {"chunk_id", chunk},
                                                    {"tile_id", tile},
                                                    {"item_id", 3401},
                                                    {"buy", "false"}}));
            if (error.empty())
                return true;
            // Another tile helps only when this one is taken. With any other error the search ends
            // at once, so the failure shows instead of being repeated for the rest of the chunk.
            if (error != "error_tile_occupied")
                return false;
        }
        return false;
    };
    const auto info = [&] { return dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target)); };

    // A move before the mark is not the scouts' news.
    ASSERT_TRUE(teleportTwo(1, 6));
    // The mark is made after the first move, so the city's place at this moment is the one that
    // later moves are measured from.
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    EXPECT_EQ(info()["teleported"], "inactive");
    // The test remembers the marked place on its own, to work out the expected range without
    // relying on the scouts' answer.
    const WorldLayout::Place marked = placeOfTwo();
    ASSERT_TRUE(teleportTwo(1, 1));
    Value told = info();
    EXPECT_EQ(told["teleported"], "active");
    EXPECT_FALSE(told["teleportrange"].isPresent()) << "how far is told only under the road scouts' boost";
    EXPECT_FALSE(told["peaceshieldduration"].isPresent());

    // The boost is used by one, who asks about the mark, and not by two, whose city is being
    // watched.
    ASSERT_EQ(errorOf(call("one", "inventory/use_buff_item", {{"item_id", 4860}, {"buy", "false"}})), "");
    // The rule the scouts follow: another province is told as such, whatever the distance; within
    // the same province up to 16 is near and anything beyond is far.
    const auto expectedRange = [&] {
        const WorldLayout::Place now = placeOfTwo();
        if (now.province != marked.province)
            return "province";
        return WorldLayout::distance(WorldLayout::pointOf(marked), WorldLayout::pointOf(now)) <= 16 ? "near" : "far";
    };
    told = info();
    EXPECT_EQ(told["teleportrange"], expectedRange());
    // The fixed word beside the worked-out one makes sure that this move really covers the far
    // case.
    EXPECT_EQ(told["teleportrange"], "far") << "from the east of the middle to the north-west corner";
    EXPECT_EQ(told["teleportprovince"], 1);
    // A bearing from 270 to 360 is the quarter between west and north, which fits a move towards
    // the north-west corner.
    EXPECT_GE(told["bearing"].number(), 270);
    EXPECT_LE(told["bearing"].number(), 360);
    // Measured from where it was marked, not from its last stop.
    ASSERT_TRUE(teleportTwo(1, 6));
    // Wrapped in a string so that the texts are compared. Two plain character pointers would be
    // compared by address.
    EXPECT_EQ(expectedRange(), std::string("near"));
    EXPECT_EQ(info()["teleportrange"], "near");
    ASSERT_TRUE(teleportTwo(2, 5));
    const Value all = dataOf(call("one", "alliance_battle_mark/get_all_battle_mark_info"));
    // Counted because the loop keeps the last entry, so the checks below speak of this mark only
    // if it is the sole one.
    int marks = 0;
    for (const auto& [key, entry] : all.fields()) {
        told = entry;
        ++marks;
    }
    ASSERT_EQ(marks, 1);
    EXPECT_EQ(told["teleportrange"], "province");
    EXPECT_EQ(told["teleportprovince"], 2);

    // A city marked anew is measured from where it stands then.
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/remove_battle_mark", target)), "");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    told = info();
    EXPECT_EQ(told["teleported"], "inactive");
    // The road scouts' boost is still running, as the clock has not moved. The range is missing
    // because the city has not moved since the new mark.
    EXPECT_FALSE(told["teleportrange"].isPresent());

    // The gate scouts tell how long the truce has left.
    ASSERT_EQ(errorOf(call("one", "inventory/use_buff_item", {{"item_id", 4861}, {"buy", "false"}})), "");
    // Without a truce the boost gives a plain inactive and not a missing value, unlike before the
    // boost was used.
    EXPECT_EQ(info()["peaceshieldduration"], "inactive");
    const Value truce = dataOf(call("one", "test/buff", {{"uid", "buff_truce"}}));
    // One hour is low, 20 hours medium and three days high. The samples lie inside the bands, so
    // the exact borders between them are not fixed here.
    for (const auto& [left, length] :
         {std::pair{3600.0, "low"}, std::pair{20 * 3600.0, "medium"}, std::pair{3 * 86400.0, "high"}}) {
        // The same record is overwritten in each round, so one truce stands at a time, and with
        // the clock at rest the time left is exactly the value from the list.
        setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock + left}});
        told = info();
        EXPECT_EQ(told["peaceshield"], "active") << length;
        EXPECT_EQ(told["peaceshieldduration"], length);
    }
}

/// A lineup stands in a city at once, but takes only troops that may march: a wall's traps stay on the wall.
TEST_F(AllianceRulesTest, ALineupTakesNoTrapsFromTheWall) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    // Lays out the embassy, ten soldiers of id 1 and ten traps of id 7. The known counts let the
    // checks below show whether a refused request took anything.
    for (const auto& [key, record] : {std::pair{"1.30", Value{{"building_id", embassyId()}, {"level", 1}}},
                                      std::pair{"1.1", Value{{"unit_id", 1}, {"unit_count", 10}}},
                                      std::pair{"1.7", Value{{"unit_id", 7}, {"unit_count", 10}}}})
        ASSERT_EQ(errorOf(call("one", "test/set",
                               {{"table", key == std::string("1.30") ? "building" : "city_unit"},
                                {"key", key},
                                {"record", json::encode(record)}})),
                  "");
    Value lineup = records(1, "city")["1"]["map"];
    lineup.set("troops", json::encode(Value{{"7", 2}}));
    // The lineup is sent to one's own city, so the refusal concerns the traps and not the place.
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_lineup_reinforcements", lineup)), kRequestFailed);
    lineup.set("troops", json::encode(Value{{"1", 2}, {"7", 2}}));
    // One unit that may not march spoils the whole request: the two soldiers beside the traps are
    // not sent on their own.
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_lineup_reinforcements", lineup)), kRequestFailed);
    EXPECT_EQ(records(1, "city_unit")["1.7"]["unit_count"].integer(), 10) << "no trap left the wall";
    // The request has to be judged as a whole before any count is reduced, or the soldiers would
    // be taken before the traps are refused.
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].integer(), 10) << "a refused lineup takes nothing";
    lineup.set("troops", json::encode(Value{{"1", 2}}));
    // The same request without the traps goes through, which shows that they were the reason for
    // the refusals. Ten less two leaves 8.
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_lineup_reinforcements", lineup)), "");
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].integer(), 8) << "the troops still stand in as a lineup";
}

} // namespace
} // namespace veldrane::sandbox
