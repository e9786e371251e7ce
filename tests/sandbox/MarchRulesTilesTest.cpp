/*
 * Plays marches out against a sandbox server: a test calls the server's actions as one player or
 * another, then compares the answers, the map's tiles and the stored records with what the rules
 * demand. Time moves when a test sets the shared clock now, mostly to a march's dest_time, and the
 * next call or tick lets the server carry out what has fallen due. The usual order is therefore to
 * send, read dest_time, set now, call, and read the records again. Sending answers with the bare
 * march id, while the army table puts "1." in front of it, so the tests join the two or cut two
 * characters off.
 */
#include "support/MarchRules.h"

// The rules of marches: located targets, alliance hunts, gathering, camps, caravans, reinforcements and rallies.

namespace veldrane::sandbox {
namespace {

/// A lantern's scouts locate a hideout near the city that only its finder's map shows and only its finder's armies
/// raid; it stands until the raids have worn it down, and then the next lantern finds another.
TEST_F(MarchRulesTest, ALocatedHideoutIsItsFindersAloneAndFallsToTheirRaids) {
    // Two lanterns, since two searches succeed below. A refused search that used one up would
    // leave none for the second.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4244", {{"item_id", 4244}, {"item_count", 2}}); });
    const auto lanterns = [&] { return records(1, "EmpireInventory")["4244"]["item_count"].number(); };
    // Keeps the last record of the table, which is enough because a player holds one located
    // target at a time. It reads the table anew on each call, so it also follows the hideout's
    // health; with an empty table it returns an empty Value.
    const auto hideout = [&] {
        Value found;
        for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
            found = record;
        return found;
    };
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    const Value first = hideout();
    ASSERT_TRUE(first.isPresent());
    EXPECT_EQ(lanterns(), 1);
    const Place place{first["province_id"].integer(), first["chunk_id"].integer(), first["tile_id"].integer()};
    const int away = distance(pointOf(place), pointOf(cityOf(1)));
    // Both ends of the range are allowed: a hideout 2 or 8 tiles away passes, one right beside the
    // city does not.
    EXPECT_GE(away, 2);
    EXPECT_LE(away, 8);
    EXPECT_FALSE(tileAt(place)["overlay"].integer() > 0) << "the kingdom's own tile stays empty";

    // Asks for the map as one player's client does, for the hideout's chunk alone, and picks out
    // its tile. An empty Value means that this player is not shown the tile, which is how the test
    // tells the finder's view from another's.
    const auto shownTo = [&](const std::string& session) {
        const Value chunks = Value::list({Value{{"p", place.province}, {"c", place.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == place.tile)
                return tile;
        return Value();
    };
    const Value seen = shownTo(one);
    EXPECT_EQ(seen["private_tile_id"], first["id"]);
    EXPECT_EQ(seen["object_id"], first["tile_data"]["object_id"]);
    EXPECT_EQ(seen["overlay"].integer(), static_cast<int>(Overlay::None)) << "public land, with the camp laid over it";
    EXPECT_FALSE(shownTo(two).isPresent()) << "no one else sees it";

    // The refusal has to come before the item is taken, so the count checked next is still 1.
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "locate_pve_already_located");
    EXPECT_EQ(lanterns(), 1) << "one hideout at a time";
    const auto [othersUnit, othersIdle] = someTroops(2);
    // Player two needs a real army to send, so that the refusal below speaks of the target and not
    // of missing troops.
    ASSERT_GE(othersIdle, 1);
    EXPECT_EQ(errorOf(call(two, "march/attack", at(place, {{"troops", json::encode(Value{{othersUnit, 1}})}}))),
              "marchcontroller_invalid_target");

    const auto [unit, idle] = someTroops(1);
    // The two raids send 10 and then 50. The clock does not move between the first raid's strike
    // and the second's departure, so the first ten are still on the road and all 60 must be idle
    // at the start.
    ASSERT_GE(idle, 60);
    // Sends a raid, moves the clock to its arrival, lets the server settle the fight, and returns
    // the army's record as it stands afterwards. Each use therefore advances now for the rest of
    // the test.
    const auto raid = [&](int troops) {
        const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, troops}})}}));
        EXPECT_EQ(errorOf(sent), "");
        const Value march = records(1, "army")["1." + dataOf(sent).text()];
        // The march remembers the private tile it was sent to, since the kingdom's own tile at
        // that place knows nothing of the hideout.
        EXPECT_EQ(march["user_private_tile_id"], first["id"]);
        now = march["dest_time"].number();
        call(one, "city/noop");
        return records(1, "army")["1." + dataOf(sent).text()];
    };
    const Value back = raid(10);
    EXPECT_EQ(back["state"], "returning");
    EXPECT_EQ(hideout()["tile_data"]["health"].number(), 180);
    EXPECT_FALSE(hideout()["is_completed"].truthy()) << "it stands";
    EXPECT_GT(back["loot"]["cur_food"].number(), 0) << "the raid carries its loot home";

    // The hero's blow lands on it as on a camp of the kingdom's; another player's hero finds nothing there.
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    // The blow takes 150 * 1.01 = 151.5, so 180 falls to 28.5. The comparison is for doubles
    // because health is not kept to whole numbers.
    EXPECT_DOUBLE_EQ(hideout()["tile_data"]["health"].number(), 180 - 150 * 1.01);

    // Only 28.5 health is left, and fifty raiders bring more than that; the health must stop at 0
    // and not run below it.
    raid(50);
    // The fallen hideout's record stays in the table, marked as completed, until the next lantern
    // replaces it, so hideout() still finds it here.
    EXPECT_TRUE(hideout()["is_completed"].truthy()) << "worn down";
    EXPECT_EQ(hideout()["tile_data"]["health"].number(), 0);
    EXPECT_FALSE(shownTo(one).isPresent()) << "the map shows it no more";
    EXPECT_EQ(errorOf(call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}))),
              "marchcontroller_invalid_target");

    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    EXPECT_EQ(lanterns(), 0);
    EXPECT_NE(hideout()["id"], first["id"]) << "a new hideout, the fallen one forgotten";
    // Looked up by the old id, because hideout() would by now return the new record and could not
    // show that the first is gone.
    EXPECT_FALSE(records(1, "UserPrivateTile")[Key(first["id"].text())].isPresent());
}

/// The hunt's horn locates a wolf for the finder's alliance: each member then holds a record of it and sees it on the
/// map, where anyone else sees bare land; the members' heroes hunt it, each member hearing of every blow, and once its
/// day is over, or it has fallen, it is gone for them all.
TEST_F(MarchRulesTest, AnAllianceHuntIsSeenAndFoughtByItsMembersAlone) {
    // Two horns for the two hunts that succeed. The refusals, without an alliance and with a hunt
    // already under way, must take none, or the second hunt could not begin.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4247", {{"item_id", 4247}, {"item_count", 2}}); });
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "locate_pve_alliance_needed");
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Hunters"}, {"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    // Returns the key together with the record, because the key carries two ids that later steps
    // need: the alliance's before the dot and the hunt's after it. An empty Value means that the
    // player holds no hunt.
    const auto heldBy = [&](int id) {
        Value found;
        for (const auto& [key, record] : records(id, "LocatePveAlliancePrivateTile").fields())
            found = Value{{"key", std::string(key)}, {"record", record}};
        return found;
    };
    const Value first = heldBy(1);
    ASSERT_TRUE(first.isPresent());
    const auto placeOfHeld = [](const Value& held) {
        const Value record = held["record"];
        return Place{record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
    };
    const Place place = placeOfHeld(first);
    EXPECT_GT(first["record"]["complete_time"].number(), now);
    EXPECT_FALSE(tileAt(place)["overlay"].integer() > 0) << "the kingdom's own tile stays empty";
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})),
              "locate_pve_alliance_already_located");

    // Takes the place as a parameter, unlike a lambda bound to one tile, because the test looks at
    // two beasts in two places.
    const auto shownTo = [&](const std::string& session, const Place& at) {
        const Value chunks = Value::list({Value{{"p", at.province}, {"c", at.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == at.tile)
                return tile;
        return Value();
    };
    const Value seen = shownTo(one, place);
    // Unlike a lantern's hideout, whose tile reads as Overlay::None, the alliance's beast is shown
    // as a creature, with the type and id of the private tile it comes from.
    EXPECT_EQ(seen["overlay"].integer(), static_cast<int>(Overlay::Creature));
    EXPECT_EQ(seen["alliance_private_tile_type"], "LocatePveAlliancePrivateTile");
    const std::string key = first["key"].text();
    // The map gives the hunt's id without the alliance's. With a key of "7.12" the tile must say
    // "12".
    EXPECT_EQ(seen["alliance_private_tile_id"].text(), key.substr(key.find('.') + 1));
    EXPECT_FALSE(shownTo(two, place).isPresent()) << "no one outside the alliance sees it";
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");

    // Its day is over: it leaves the map, and the finder's record of it goes.
    now = first["record"]["complete_time"].number() + 1;
    // The clock alone changes nothing in the finder's records; this call lets the server act on
    // the hunt that ended one second ago.
    call(one, "city/noop");
    EXPECT_FALSE(heldBy(1).isPresent());
    EXPECT_FALSE(shownTo(one, place).isPresent());
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "marchcontroller_invalid_target");

    // With a second member, the next horn finds a beast for both; a blow of either changes both members' records.
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    const Value next = heldBy(1);
    ASSERT_TRUE(next.isPresent());
    // The key differs although the alliance is the same, so the second hunt is a new record and
    // not the first one revived.
    EXPECT_NE(next["key"], first["key"]);
    EXPECT_EQ(heldBy(2)["key"], next["key"]) << "the other member holds it too";
    const Place second = placeOfHeld(next);
    ASSERT_TRUE(shownTo(two, second).isPresent());
    // Read as player two before the blow and compared below with what player one sees, so the
    // check also shows that both look at one and the same beast.
    const double full = shownTo(two, second)["health"].number();
    // Without this step the blow would carry the same time as the record's making, and the checks
    // on updated_ts could not tell a record that has heard of the blow from one that has not.
    now += 5;
    ASSERT_EQ(errorOf(call(two, "march/attack_creature", at(second))), "");
    EXPECT_LT(shownTo(one, second)["health"].number(), full);
    // Player one's record is already up to date because shownTo(one, second) just above was a call
    // of that player's.
    EXPECT_EQ(heldBy(1)["record"]["updated_ts"].number(), now) << "the finder's record follows on its tick";
    // Player two struck the blow and still holds the older time: a player's own copy is renewed by
    // that player's next call, such as the city/noop below.
    EXPECT_LT(heldBy(2)["record"]["updated_ts"].number(), now) << "the other's waits for its own";
    call(two, "city/noop");
    EXPECT_EQ(heldBy(2)["record"]["updated_ts"].number(), now);
    // Ends as soon as the finder's record goes, and after 40 blows at the latest, so a beast that
    // never falls fails the check below and does not hang the test. Blow 0 is player one's, blow 1
    // player two's, and so on in turn, an hour apart.
    for (int blow = 0; blow < 40 && heldBy(1).isPresent(); ++blow) {
        now += 3600;
        ASSERT_EQ(errorOf(call(blow % 2 ? two : one, "march/attack_creature", at(second, {{"full_energy", "true"}}))),
                  "");
    }
    EXPECT_FALSE(heldBy(1).isPresent()) << "the beast fell";
    EXPECT_FALSE(heldBy(2).isPresent());
    EXPECT_FALSE(shownTo(two, second).isPresent());

    // A record that a member's map still holds after the beast is gone is taken away when it asks.
    EXPECT_EQ(errorOf(call(two, "locate_pve/despawn",
                           {{"alliance_id", key.substr(0, key.find('.'))},
                            {"locate_pve_alliance_private_tile_id", key.substr(key.find('.') + 1)}})),
              kRequestFailed)
        << "it holds no such record";
}

/// A member who leaves the alliance leaves its hunt behind: the beast goes from that player's map, the player's hero
/// may no longer strike it, and the record goes on the next tick, while the members who stay still see it.
TEST_F(MarchRulesTest, AMemberWhoLeavesTheAllianceNoLongerSeesOrHuntsItsBeast) {
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4247", {{"item_id", 4247}, {"item_count", 1}}); });
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Hunters"}, {"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    // Read from player two's records, not the finder's: the test is about the copy that a member
    // holds without having located anything.
    Value held;
    for (const auto& [key, record] : records(2, "LocatePveAlliancePrivateTile").fields())
        held = record;
    ASSERT_TRUE(held.isPresent()) << "the other member holds the hunt";
    const Place place{held["province_id"].integer(), held["chunk_id"].integer(), held["tile_id"].integer()};
    const auto shownTo = [&](const std::string& session) {
        const Value chunks = Value::list({Value{{"p", place.province}, {"c", place.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == place.tile)
                return tile;
        return Value();
    };
    // Shows that player two saw the beast while a member; otherwise its absence after leaving
    // would prove nothing.
    ASSERT_TRUE(shownTo(two).isPresent());
    // Counts the hunt records and does not return one, since the test asks only whether a player
    // still holds any: 0 for the one who left, 1 for the one who stayed.
    const auto heldBy = [&](int id) {
        int count = 0;
        for (const auto& entry : records(id, "LocatePveAlliancePrivateTile").fields()) {
            (void)entry;
            ++count;
        }
        return count;
    };

    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");
    EXPECT_FALSE(shownTo(two).isPresent()) << "the beast stays on the map of one who left";
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    // The map request and the refused attack above were both calls of player two's, so that
    // player's tick has already passed and the record must be gone by now.
    EXPECT_EQ(heldBy(2), 0) << "the record outlives the membership";
    // Guards against ending the hunt for everybody when one member leaves.
    EXPECT_TRUE(shownTo(one).isPresent()) << "the finder, still a member, sees it";
    EXPECT_EQ(heldBy(1), 1);
}

/// A horn's hunters locate the beast that the item names, a fight of the finder's own; a lantern's scouts a camp.
TEST_F(MarchRulesTest, ALocatedTargetIsTheOneThatTheItemNames) {
    server->change(1, [](Call& call) {
        call.player.set("EmpireInventory", "4244", {{"item_id", 4244}, {"item_count", 1}});
        call.player.set("EmpireInventory", "4245", {{"item_id", 4245}, {"item_count", 1}});
    });
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4245}})), "");
    // Taken from the table right after the first search, when the beast is its only record. Its
    // id, place and tile_data serve the rest of the test.
    Value beast;
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        beast = record;
    ASSERT_TRUE(beast.isPresent());
    EXPECT_EQ(beast["type"], "rtc");
    Value wolf;
    // Changes nothing; the game data's rows are reached through a Call, and server->change is how
    // a test gets one. The row's id is the object that the beast must carry.
    server->change(1, [&](Call& change) { wolf = change.findRow("WorldMapObjects", "uid", "wmo_lone_wolf"); });
    ASSERT_TRUE(wolf.isPresent());
    EXPECT_EQ(beast["tile_data"]["object_id"], wolf["id"]);
    EXPECT_EQ(records(1, "EmpireInventory")["4245"]["item_count"].number(), 0);
    // The camp's item is refused while a beast is still standing, so the limit counts both kinds
    // together and not one of each.
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "locate_pve_already_located")
        << "one target at a time, whatever finds it";

    // The hero hunts it down alone, and the next lantern finds a camp.
    server->change(1, [&](Call& change) {
        // Lowers the health to 1 so that the next blow is sure to fell the beast, whatever its
        // full health. The whole tile_data is written back because health lies inside it.
        Value data = beast["tile_data"];
        data.set("health", 1);
        change.player.set("UserPrivateTile", Key(beast["id"].text()), {{"tile_data", data}});
    });
    const Place place{beast["province_id"].integer(), beast["chunk_id"].integer(), beast["tile_id"].integer()};
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_TRUE(records(1, "UserPrivateTile")[Key(beast["id"].text())]["is_completed"].truthy());
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    // A beast's record has the type "rtc", so this loop also fails if the completed hunt is still
    // there beside the new camp.
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        EXPECT_EQ(record["type"], "radar_intel");
}

/// Captives held in a located camp join the finder's city once the camp's guards are beaten, and only then.
TEST_F(MarchRulesTest, TheCaptivesOfALocatedCampJoinTheCityWhenItFalls) {
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4246", {{"item_id", 4246}, {"item_count", 1}}); });
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4246}})), "");
    Value camp;
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        camp = record;
    ASSERT_TRUE(camp.isPresent());
    EXPECT_EQ(camp["type"], "radar_intel");
    // Counts the unit that the captives are expected to join as, under the key "1.1" of the city's
    // units.
    const auto swordsmen = [&] { return records(1, "city_unit")["1.1"]["unit_count"].number(); };
    const double before = swordsmen();
    const Place place{camp["province_id"].integer(), camp["chunk_id"].integer(), camp["tile_id"].integer()};
    // The camp survives the first blow, which lets the test check that merely hurting it frees no
    // one.
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_FALSE(records(1, "UserPrivateTile")[Key(camp["id"].text())]["is_completed"].truthy());
    EXPECT_EQ(swordsmen(), before) << "still held";

    server->change(1, [&](Call& change) {
        // Reads the record afresh, after the first blow has changed it, and sets the health to 1
        // so that the second blow ends the camp.
        Value data = records(1, "UserPrivateTile")[Key(camp["id"].text())]["tile_data"];
        data.set("health", 1);
        change.player.set("UserPrivateTile", Key(camp["id"].text()), {{"tile_data", data}});
    });
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_TRUE(records(1, "UserPrivateTile")[Key(camp["id"].text())]["is_completed"].truthy());
    // A city that held 50 swordsmen must now hold 90. The count was taken before the first blow,
    // so captives paid out on both blows would show as 130.
    EXPECT_EQ(swordsmen(), before + 40) << "the captives of the recruit row join the city";
    // The completed camp is no longer a target, and the check below makes sure that the refused
    // attack does not pay out the captives a second time.
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    EXPECT_EQ(swordsmen(), before + 40) << "freed once";
}

// Follows one gathering through its two stretches. On arrival the army turns "busy" and the tile
// names its owner and the load; when the gathering ends, the army turns "returning", the tile is
// released and its amount falls by that load.
TEST_F(MarchRulesTest, GatheringCreditsTheLoadAndLowersTheTilesAmount) {
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const Place place = placeOf(resource);
    const auto [unit, idle] = someTroops(1);
    const Value sent = call(one, "march/gather", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    // The first dest_time is the arrival at the tile. Once the army is busy the same field holds
    // the end of the gathering, so it has to be read again for the next step.
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value gathering = tileAt(place);
    EXPECT_EQ(gathering["user_id"].integer(), 1);
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    const double load = gathering["army_load"].number();
    EXPECT_GT(load, 0);

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value left = tileAt(place);
    EXPECT_FALSE(left["user_id"].isPresent());
    // The amount is compared only where the tile still states one, as a tile may be left without
    // it. With 500 on the tile at first and a load of 120, 380 must remain.
    if (left.isPresent() && left["r_amount"].isPresent())
        EXPECT_EQ(left["r_amount"].number(), resource["r_amount"].number() - load);
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
}

/// A plains tile offers wood as well as its food, once the stronghold stands at the level that the option needs: the
/// march that chose it brings home the wood, at the option's share of its load, and no food.
TEST_F(MarchRulesTest, AGatherOptionWaitsForItsBuildingAndBringsHomeItsOwnResource) {
    // Takes a plains tile with no army on it, so that a refusal below can only come from the
    // option and not from someone holding the tile.
    const Value plains = findTile([](const Value& tile) {
        return tile["resource_tile_data_uid"] == "rt_plains" && !tile["army_id"].isPresent();
    });
    const Value forest = findTile([](const Value& tile) { return tile["resource_tile_data_uid"] == "rt_forest"; });
    ASSERT_TRUE(plains.isPresent());
    ASSERT_TRUE(forest.isPresent());
    const Place place = placeOf(plains);
    const auto [unit, idle] = someTroops(1);
    // Each attempt sends all the idle troops. That works several times over because a refused
    // march leaves them at home; only the last one departs.
    const auto gather = [&](const Place& to, int option) {
        return call(one, "march/gather",
                    at(to, {{"troops", json::encode(Value{{unit, idle}})}, {"resource_gather_data_id", option}}));
    };
    EXPECT_EQ(errorOf(gather(place, 1)), "marchcontroller_invalid_target") << "the stronghold stands at level 1";
    // Raises the stronghold to the level that option 1 needs. From here on, the same request for
    // the plains tile is accepted.
    call(one, "test/stronghold", {{"level", 2}});
    // Two ways to miss: option 1 exists but does not belong to the forest, and option 99 is not
    // offered on the plains.
    for (const auto& [to, option] : {std::pair{placeOf(forest), 1}, std::pair{place, 99}})
        EXPECT_EQ(errorOf(gather(to, option)), "marchcontroller_invalid_target")
            << "an option the level does not offer";

    const Value sent = gather(place, 1);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const double load = tileAt(place)["army_load"].number();
    ASSERT_GT(load, 1);
    // The stored amount is 3600 times what the player counts, so 360000 in the record is 100 of
    // the resource. "1.1" is the food and "1.2" the wood.
    const auto stock = [&](const char* resource) {
        return records(1, "CityResource")[resource]["amount"].number() / 3600;
    };
    // Both stocks are read a thousandth of a second before the gathering ends, so that what the
    // city itself yields in between stays within the tolerance of 0.01 and the difference is the
    // march's own.
    now = records(1, "army")[key]["dest_time"].number() - 0.001;
    call(one, "test/stock");
    const double food = stock("1.1");
    const double wood = stock("1.2");
    now += 0.001;
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    // Half of the load, rounded down: a load of 25 brings 12 wood.
    EXPECT_NEAR(stock("1.2") - wood, std::floor(load * 0.5), 0.01);
    EXPECT_NEAR(stock("1.1"), food, 0.01);
}

/// An army camps only on open land with nothing on it. While it camps it holds the tile, which no other camp takes, and
/// the tile is empty again once the camp ends or is called back.
TEST_F(MarchRulesTest, AnArmyCampsOnAnEmptyTileWhichItHoldsUntilItLeaves) {
    const auto [unit, idle] = someTroops(1);
    // One soldier camps while a second is still at home, so the later march to the held tile is
    // refused for the tile and not for want of troops.
    ASSERT_GE(idle, 2);
    const Value troops = Value{{"troops", json::encode(Value{{unit, 1}})}};
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    // Three kinds of taken ground: the player's own city, another player's city and a tile with a
    // resource.
    for (const Place& taken : {cityOf(1), cityOf(2), placeOf(resource)})
        EXPECT_EQ(errorOf(call(one, "march/encamp", at(taken, troops))), "marchcontroller_invalid_target");

    // The first tile of the home chunk that takes a camp.
    const Place home = cityOf(1);
    std::optional<Place> ground;
    std::string key;
    // Tries the chunk's tiles 1 to 256 in turn and stops at the first that the server accepts.
    // Refused marches cost nothing, so a single army is on its way when the loop ends.
    for (int tile = 1; tile <= 256 && !ground; ++tile) {
        const Place place{home.province, home.chunk, tile};
        const Value sent = call(one, "march/encamp", at(place, troops));
        if (errorOf(sent).empty()) {
            ground = place;
            key = "1." + dataOf(sent).text();
        }
    }
    ASSERT_TRUE(ground) << "no tile of the home chunk takes a camp";
    // Sending an army reserves nothing; the tile gets its holder on arrival. Until then another
    // march may still be sent there.
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent()) << "the tile is free until the army is there";

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value camp = tileAt(*ground);
    EXPECT_EQ(camp["overlay"].integer(), static_cast<int>(Overlay::Army));
    EXPECT_EQ(camp["user_id"].integer(), 1);
    // The tile keeps the bare id and the table its full key, so "1.37" in the army table is "37"
    // here.
    EXPECT_EQ(camp["army_id"].text(), key.substr(2));
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    EXPECT_EQ(errorOf(call(one, "march/encamp", at(*ground, troops))), "marchcontroller_invalid_target")
        << "the player's next army finds the tile held";

    // The camp ends on its own and the army turns home.
    now = records(1, "army")[key]["dest_time"].number();
    // This time dest_time was the end of the camp, not an arrival. The tile must be released on
    // the same tick as the army turns home.
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent());

    // A camp called back leaves the tile at once.
    const Value again = call(one, "march/encamp", at(*ground, troops));
    ASSERT_EQ(errorOf(again), "");
    const std::string second = "1." + dataOf(again).text();
    now = records(1, "army")[second]["dest_time"].number();
    call(one, "city/noop");
    ASSERT_EQ(tileAt(*ground)["user_id"].integer(), 1);
    // The recall takes the army's full key, with the "1." in front, unlike the tile's army_id.
    // With buy set, the player does not need to hold the item.
    ASSERT_EQ(errorOf(call(one, "inventory/use_march_recall", {{"army_id", second}, {"item_id", 902}, {"buy", 1}})),
              "");
    EXPECT_EQ(records(1, "army")[second]["state"], "returning");
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent());
}

/// An army that camps on another player's camp attacks it; the winner holds the tile, and an ally's camp is no target.
TEST_F(MarchRulesTest, AnArmyThatCampsOnAForeignCampFightsItAndTheWinnerHoldsTheTile) {
    // The camp is player two's and stands near player one's city. One soldier is enough, as the
    // test needs the camp to lose.
    const auto [unit, idle] = someTroops(2);
    ASSERT_GE(idle, 1);
    const Place home = cityOf(1);
    std::optional<Place> ground;
    std::string campKey;
    for (int tile = 1; tile <= 256 && !ground; ++tile) {
        const Place place{home.province, home.chunk, tile};
        const Value sent =
            call(two, "march/encamp", at(place, {{"troops", json::encode(Value{{unit, 1}})}, {"use_hero", 1}}));
        if (errorOf(sent).empty()) {
            ground = place;
            campKey = "1." + dataOf(sent).text();
        }
    }
    ASSERT_TRUE(ground) << "no tile of the home chunk takes a camp";
    now = records(2, "army")[campKey]["dest_time"].number();
    call(two, "city/noop");
    ASSERT_EQ(tileAt(*ground)["user_id"].integer(), 2);
    // The camp stands for as long as the attackers take to come.
    server->change(2, [&](Call& call) {
        // Changes the march itself in the kingdom's records, by player and bare id, and saves it
        // through saveMarch. Reading the army record alone would not lengthen the camp.
        Value camp = call.kingdom.record("march", marchKey(2, Value(campKey.substr(2)).integer()));
        // A day of 86400 seconds, so that the camp does not end before the attackers arrive.
        camp.set("dest_time", now + 86400);
        saveMarch(call.kingdom, call.player, camp, call.now);
    });

    const auto [ownUnit, ownIdle] = someTroops(1);
    // Built once and sent twice: first while the two are allies, when the refusal leaves the
    // troops at home, and again after player two has left the alliance.
    const Value attack =
        at(*ground, {{"troops", json::encode(Value{{ownUnit, ownIdle}})}, {"attack_intended", 1}, {"use_hero", 1}});
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/encamp", attack)), "marchcontroller_invalid_target") << "an ally's camp";
    // Only the membership changes between the refused and the accepted march, so the alliance must
    // be what made the difference.
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");

    const Value sent = call(one, "march/encamp", attack);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    // The winner does not turn round as an attacker of a city or a gatherer would; it goes
    // straight into camping on the tile it has won.
    EXPECT_EQ(records(1, "army")[key]["state"], "busy") << "the winner camps there";
    const Value held = tileAt(*ground);
    EXPECT_EQ(held["user_id"].integer(), 1);
    EXPECT_EQ(held["army_id"].text(), key.substr(2));
    // The loser's army record is still there and on its way back, although its tile now belongs to
    // someone else.
    EXPECT_EQ(records(2, "army")[campKey]["state"], "returning") << "the beaten camp goes home";
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    EXPECT_EQ(defended.front()["combat_info"]["target_type"], "encamped");
    EXPECT_FALSE(defended.front()["combat_info"]["is_attacker"].truthy());
    const std::vector<Value> attacked = reportsOf(one);
    ASSERT_FALSE(attacked.empty());
    EXPECT_TRUE(attacked.front()["combat_info"]["is_attacker"].truthy());
    // Both reports name the heroes who led the camp and the attack.
    for (const Value& report : {defended.front(), attacked.front()}) {
        // The attacker is player one and the defender player two in both reports; what differs
        // from reader to reader is is_attacker, not the two sides.
        EXPECT_EQ(report["attacker"]["hero"]["name"], records(1, "hero")["1"]["name"]);
        EXPECT_EQ(report["defender"]["hero"]["name"], records(2, "hero")["1"]["name"]);
    }
}

/// An army may attack another player's army that gathers on a resource tile, not an ally's and not a tile that no one
/// holds. Beaten, the gatherers leave the tile free and go home; both sides read the fight as one over a resource.
TEST_F(MarchRulesTest, AnArmyAttacksAForeignGathererWhichLeavesTheTileWhenBeaten) {
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const Place place = placeOf(resource);
    const auto [ownUnit, ownIdle] = someTroops(1);
    // The same request is sent three times: to the empty tile, to an ally's gatherers and to a
    // stranger's. The first two are refused, so all the troops are still idle for the third.
    const Value attack = at(place, {{"troops", json::encode(Value{{ownUnit, ownIdle}})}});
    // An attack needs someone to fight. A resource tile that no one holds can be gathered from but
    // not attacked.
    EXPECT_EQ(errorOf(call(one, "march/attack", attack)), "marchcontroller_invalid_target") << "no one gathers there";

    const auto [unit, idle] = someTroops(2);
    ASSERT_GE(idle, 1);
    const Value gathering = call(two, "march/gather", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
    ASSERT_EQ(errorOf(gathering), "");
    const std::string gatherKey = "1." + dataOf(gathering).text();
    now = records(2, "army")[gatherKey]["dest_time"].number();
    call(two, "city/noop");
    ASSERT_EQ(tileAt(place)["user_id"].integer(), 2);
    // The gathering lasts for as long as the attackers take to come.
    server->change(2, [&](Call& call) {
        // Moves the end of the gathering a day ahead, through the kingdom's own march record, so
        // that the fight finds the gatherers still on the tile.
        Value march = call.kingdom.record("march", marchKey(2, Value(gatherKey.substr(2)).integer()));
        march.set("dest_time", now + 86400);
        saveMarch(call.kingdom, call.player, march, call.now);
    });

    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/attack", attack)), "marchcontroller_invalid_target") << "an ally's gatherers";
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");

    const Value sent = call(one, "march/attack", attack);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    // Checks the ground that the test stands on: if the gathering ended first, the tile would be
    // free and there would be no fight to look at.
    ASSERT_LT(records(1, "army")[key]["dest_time"].number(), records(2, "army")[gatherKey]["dest_time"].number())
        << "the attack comes while the gatherers are still there";
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning") << "the attackers go home";
    const std::string outcome = records(1, "army")[key]["outcome"].text();
    // Either grade of victory will do, since the test is about who keeps the tile and not about
    // how many fall.
    EXPECT_TRUE(outcome == "victory" || outcome == "total_victory") << outcome << ": all the idle troops against one";
    const Value freed = tileAt(place);
    EXPECT_FALSE(freed["user_id"].isPresent());
    EXPECT_FALSE(freed["army_id"].isPresent());
    // The amount falls only when a gathering is completed. Beaten before that, the army has taken
    // nothing and the tile keeps its full amount.
    EXPECT_EQ(freed["r_amount"].number(), resource["r_amount"].number()) << "the beaten gatherers carry nothing off";
    const Value beaten = records(2, "army")[gatherKey];
    // The only gatherer may have fallen, and then no army need be left to go home; both endings
    // are accepted.
    EXPECT_TRUE(!beaten.isPresent() || beaten["state"] == "returning") << "the beaten gatherers go home";
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    EXPECT_EQ(defended.front()["combat_info"]["target_type"], "resource");
    EXPECT_FALSE(defended.front()["combat_info"]["is_attacker"].truthy());
    const std::vector<Value> attacked = reportsOf(one);
    ASSERT_FALSE(attacked.empty());
    EXPECT_TRUE(attacked.front()["combat_info"]["is_attacker"].truthy());
}

/// A caravan goes only to a member of the sender's alliance; one whose member left on the way brings the goods home.
TEST_F(MarchRulesTest, ACaravanGoesToMembersOnlyAndBringsItsGoodsHomeFromOneWhoLeft) {
    // The sender gets the market. With it in place, the refusals below come from who the receiver
    // is and not from a missing building.
    server->change(1, [](Call& call) {
        call.player.set("building", "1.12",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_market")["id"]}, {"level", 1}});
    });
    const Value wood = json::encode(Value{{"cur_wood", 100}});
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 2}, {"resources", wood}})), "alliance_trade_not_ally")
        << "no alliance, no trade";
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Carters"}, {"tag", "CRT"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 2}, {"resources", wood}})), "alliance_trade_not_ally")
        << "a stranger to the alliance";
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 1}, {"resources", wood}})), "alliance_trade_not_ally")
        << "not to oneself";
    // Once player two has joined, the very request that was refused twice is accepted, so
    // membership is the only thing that decided it.
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "CRT"}})), "");
    call(one, "test/stock");
    const double before = records(1, "CityResource")["1.2"]["amount"].number() / 3600;
    const Value sent = call(one, "march/trade", {{"member_id", 2}, {"resources", wood}});
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    const Value caravan = records(1, "army")[key];
    EXPECT_EQ(caravan["type"], "trade");
    // The tax comes on top of the goods and is paid by the sender at departure: a stock of 5000
    // wood falls to 4889, while the caravan carries 100.
    EXPECT_DOUBLE_EQ(before - records(1, "CityResource")["1.2"]["amount"].number() / 3600, 100 + 11)
        << "the wood and the market's tax";

    call(two, "test/stock");
    const double theirs = records(2, "CityResource")["1.2"]["amount"].number() / 3600;
    // Leaves while the caravan is on the road, so that membership has to be checked again on
    // arrival and not only when it sets out.
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");
    now = caravan["dest_time"].number();
    call(one, "city/noop");
    const Value back = records(1, "army")[key];
    ASSERT_EQ(back["state"], "returning");
    call(two, "test/stock");
    // The stock may grow by itself during the journey, so the check is not for equality; it must
    // grow by less than the 100 that the caravan carried.
    EXPECT_LT(records(2, "CityResource")["1.2"]["amount"].number() / 3600 - theirs, 100) << "nothing for one who left";
    call(one, "test/stock");
    // Taken when the caravan has turned back but is not yet home, so the rise measured below
    // includes the unloading. The tax is not looked for, only the goods.
    const double onTheWay = records(1, "CityResource")["1.2"]["amount"].number() / 3600;
    now = back["dest_time"].number();
    call(one, "city/noop");
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    EXPECT_GE(records(1, "CityResource")["1.2"]["amount"].number() / 3600, onTheWay + 100) << "the wood came home";
}

/// A reinforcement that stands in an ally's city fights beside the city's own troops and loses its share of the fallen.
TEST_F(MarchRulesTest, AReinforcementDefendsTheAllysCityAndTakesItsShareOfTheLosses) {
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
    // The embassy goes to player two, who receives the troops, and not to the sender.
    server->change(2, [](Call& call) {
        call.player.set("building", "1.30",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_embassy")["id"]}, {"level", 1}});
    });
    const auto [unit, idle] = someTroops(1);
    ASSERT_GE(idle, 10);
    const Value sent =
        call(one, "alliance_war/send_reinforcements", at(cityOf(2), {{"troops", json::encode(Value{{unit, 10}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    // The army has to be standing in the city before the raid is sent; one still on the road would
    // take no part in the defence.
    ASSERT_EQ(records(1, "army")[key]["state"], "busy");

    const std::string three = logIn("three");
    call(three, "test/age");
    const auto [raiders, count] = someTroops(3);
    // Read before the raid is sent, because the fight lowers it. With 50 at home, the report must
    // count 60 defenders of this unit.
    const double homeTroops = records(2, "city_unit")[Key("1." + unit)]["unit_count"].number();
    const Value raid = call(three, "march/attack", at(cityOf(2), {{"troops", json::encode(Value{{raiders, count}})}}));
    ASSERT_EQ(errorOf(raid), "");
    now = records(3, "army")["1." + dataOf(raid).text()]["dest_time"].number();
    call(three, "city/noop");
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    // The report has one entry per unit, and the city's own soldiers and the ally's of the same
    // unit are counted in it together.
    const Value side = defended.front()["defender"]["troops"][Key(unit)];
    EXPECT_EQ(side["sent"].number(), homeTroops + 10) << "the reinforcement stood with the city's own troops";
    const Value standing = records(1, "army")[key];
    EXPECT_EQ(standing["state"], "busy") << "what is left stands on";
    const double left = standing["troops"][Key(unit)].number();
    EXPECT_LT(left, 10) << "the reinforcement lost its share";
    // If 7 of the ten are left, 3 of the reinforcement fell. The report's total for the unit must
    // then be more than 3, or the ally would have borne the loss alone.
    EXPECT_LT(10 - left, side["lost"].number()) << "the city's own troops fell too";
    // The march keeps its fallen apart from the living, so the two counts always make up the ten
    // that were sent.
    EXPECT_EQ(standing["fallen"][Key(unit)].number(), 10 - left) << "the fallen go home with the march";
}

/// The city tells that allies stand in it; a shield raised past them sends them home, and then none stand there.
TEST_F(MarchRulesTest, AShieldRaisedPastReinforcementsSendsThemHome) {
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
    server->change(2, [](Call& call) {
        call.player.set("building", "1.30",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_embassy")["id"]}, {"level", 1}});
    });
    // Zero before anyone has been sent, so the 10 seen later must come from this one army.
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GE(idle, 10);
    const Value sent =
        call(one, "alliance_war/send_reinforcements", at(cityOf(2), {{"troops", json::encode(Value{{unit, 10}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0) << "still on its way";
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    ASSERT_EQ(records(1, "army")[key]["state"], "busy");
    // The answer is the number of soldiers and not of armies: one army of ten counts as 10.
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 10);

    const auto shields = [&] { return records(2, "EmpireInventory")["311"]["item_count"].number(); };
    const double held = shields();
    ASSERT_GE(held, 1);
    // The refusal must be without effect: the two checks below see to it that no shield is used up
    // and that the allies stay where they are.
    EXPECT_EQ(errorOf(call(two, "inventory/use_buff_item", {{"item_id", 311}})), "buff_reinforcements_present")
        << "a plain shield asks first";
    EXPECT_EQ(shields(), held);
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    // The same item by the request that does not ask. It takes one shield and sends the allies off
    // within the same call, with no tick of the sender's needed.
    ASSERT_EQ(errorOf(call(two, "inventory/forced_truce_item_use", {{"item_id", 311}})), "");
    EXPECT_EQ(shields(), held - 1) << "the shield is raised";
    const Value going = records(1, "army")[key];
    EXPECT_EQ(going["state"], "returning");
    // All ten are on their way, since being sent home is not a fight and costs no one.
    EXPECT_EQ(going["troops"][Key(unit)].number(), 10);
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0);
    // The troops on the road are not part of the city's count, so it must be read before they
    // arrive to show the ten coming in.
    const double before = records(1, "city_unit")[Key("1." + unit)]["unit_count"].number();
    now = going["dest_time"].number();
    call(one, "city/noop");
    EXPECT_FALSE(records(1, "army")[key].isPresent()) << "home again";
    // The army's record is gone and its soldiers are back among the city's units; one without the
    // other would lose or double them.
    EXPECT_EQ(records(1, "city_unit")[Key("1." + unit)]["unit_count"].number(), before + 10);
}

/// A rally of an alliance on a creature, which the creature's popup offers, strikes it when it arrives and comes home
/// whole; without an alliance there is no rally.
TEST_F(MarchRulesTest, ARallyOnACreatureStrikesItAndComesHomeWhole) {
    const Value creature =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::Creature); });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    const auto [unit, idle] = someTroops(1);
    // All the idle troops join, so the number that comes back can be held against idle at the end.
    const Value params = at(place, {{"troops", json::encode(Value{{unit, idle}})}, {"rally_time_option", 1}});
    call(one, "login/login");
    // The same params are accepted once the alliance exists, so the refusal here is for the
    // missing alliance and not for the target.
    EXPECT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "");
    EXPECT_EQ(tileAt(place)["health"], tileAt(place)["max_health"]) << "unhurt before the rally";
    // Finds the rally by its type, as its key is not taken from the answer. It reads the table on
    // each call, so the dest_time and state are those of the stage the rally has reached.
    const auto war = [this] {
        for (const auto& [key, army] : records(1, "army").fields())
            if (army["type"] == "war")
                return army;
        return Value();
    };
    // It gathers, then sets out, then strikes.
    for (int leg = 0; leg < 2; ++leg) {
        // On the first pass dest_time is the end of the gathering, on the second the arrival at
        // the creature. One second beyond it makes sure that the tick finds that stage over.
        now = war()["dest_time"].number() + 1;
        server->tick();
    }
    // The creature lives in the kingdom's own tile, so its loss shows there; only some damage is
    // asked for, not its fall.
    const Value struck = tileAt(place);
    EXPECT_LT(struck["health"].number(), struck["max_health"].number());
    EXPECT_EQ(war()["state"], "returning");
    EXPECT_EQ(war()["troops"][unit].integer(), idle) << "a creature's defence takes no troops";
}

} // namespace
} // namespace veldrane::sandbox
