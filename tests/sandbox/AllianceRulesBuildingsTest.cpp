/*
 * Checks an alliance's buildings, its research and groups of alliances by sending the calls a
 * player's session would send, then comparing the error key that comes back with the records each
 * player holds. Sessions "one" and "two" are players 1 and 2, so a change made through one is
 * often read back through the other to show that it is shared. Each test founds its alliances
 * first, as nearly everything else here refuses a player without one. Time moves when a test adds
 * to the fixture's clock, and work or ruins that end by time are settled by a following
 * server->tick(). The "test/..." calls set up records directly or make a player act as a bot
 * would.
 */
#include "sandbox/rules/Quotas.h"
#include "support/AllianceRules.h"

#include <functional>

// The alliance's rules for its buildings and land, its research, and groups of alliances.

namespace veldrane::sandbox {
namespace {

// The first refusals follow the order in which a founder meets them: no alliance, then no
// allowance, then a taken tile. The same tile 40 is asked for in the first two, so that only the
// player's standing changes between the answers.
TEST_F(AllianceRulesTest, AllianceBuildingsStandOnTheMapAndTheBannerClaimsTheLandAround) {
    // Answers with the error key, empty when the building was placed. A call that succeeds
    // therefore changes the map, and callers that try several tiles must stop at the first empty
    // answer. The key reads province, chunk, tile: tile 40 becomes "1.5.40", in the chunk that the
    // overlay is later asked for as p 1, c 5.
    const auto buildAt = [&](int tile, const char* uid) {
        return errorOf(call("one", "allianceterritory/build",
                            {{"tile_key", "1.5." + std::to_string(tile)}, {"building_uid", uid}}));
    };
    EXPECT_EQ(buildAt(40, "territory_banner"), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(buildAt(40, "territory_banner"), "territory_error_no_allowance") << "before any territory research";
    // One donation of wood pays the whole first level of 3003, and that level is what allows the
    // first banner.
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3003}, {"uid", "cur_wood"}})), "");
    int banner = 0;
    // Which tiles can be built on depends on the map, so the search takes the first one that is
    // accepted. Zero stands for "none found", which is free to use because the search starts at
    // 40. The condition on banner ends the loop after one success; without it the next tries would
    // run into the allowance of one.
    for (int tile = 40; tile < 200 && banner == 0; ++tile)
        if (buildAt(tile, "territory_banner").empty())
            banner = tile;
    ASSERT_NE(banner, 0);
    EXPECT_EQ(buildAt(banner + 32, "territory_banner"), "territory_error_no_allowance")
        << "one level of the research allows one banner";
    // A tower is asked for here, not a second banner, so that the allowance for banners cannot be
    // the reason for the refusal.
    EXPECT_EQ(buildAt(banner, "territory_tower"), "territory_error_tile_taken");
    int buildings = 0;
    int owner = 0;
    // Definition 1 is the banner. Counting the records shows that the refused attempts left
    // nothing behind, and the alliance's id is picked up here for the comparison with the map's
    // bytes.
    for (const auto& [key, building] : records(1, "AllianceTerritoryBuilding").fields()) {
        buildings += building["definition_id"] == 1 ? 1 : 0;
        owner = building["alliance_id"].integer();
    }
    EXPECT_EQ(buildings, 1);
    ASSERT_GT(owner, 0);
    // The id is compared below with a single byte of the territory data, which can hold 255 at
    // most. An id of 256 or more could never match there, so the test stops here with a clearer
    // failure.
    ASSERT_LT(owner, 256);

    const Value chunks = dataOf(call("one", "map/get_overlay_info",
                                     {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 5}}}))}}))["chunks"];
    ASSERT_EQ(chunks.size(), 1u);
    const std::string territory = platform::base64Decode(chunks.at(0)["territory"].text()).value_or("");
    // The decoded territory holds eight bytes for each tile number from 0 to 256, 2056 in all.
    // Tile t starts at byte t * 8 and its last byte names the owning alliance: for a banner on
    // tile 40 that is byte 327. The size is asserted first because the indexing below relies on
    // it.
    ASSERT_EQ(territory.size(), 257u * 8);
    // The cast matters where char is signed: an id above 127 would otherwise be read as a negative
    // number and never equal the owner.
    EXPECT_EQ(static_cast<unsigned char>(territory[static_cast<std::size_t>(banner) * 8 + 7]), owner) << "its own tile";
    EXPECT_EQ(territory[static_cast<std::size_t>(banner) * 8 + 6], 0);
    // This is the last byte of tile 1, byte 15, which must stay zero because the banner stands at
    // 40 or beyond.
    EXPECT_EQ(territory[8 + 7], 0) << "a tile out of reach";
    bool shown = false;
    for (const Value tile : chunks.at(0)["tiles"].items())
        if (tile["id"] == banner)
            shown = tile["overlay"] == 9 && tile["territory"]["alliance_tag"] == "OWL";
    EXPECT_TRUE(shown);

    // A tower needs the banner's land; it is refused far from it and stands beside it.
    EXPECT_EQ(
        errorOf(call("one", "allianceterritory/build", {{"tile_key", "2.9.200"}, {"building_uid", "territory_tower"}})),
        "territory_error_outside_territory");
    // The four tiles are the neighbours left, right, above and below, a row being 16 tiles wide.
    // Any of them may be unfit to build on, so one success is enough, and the short circuit keeps
    // further towers from being built after it.
    bool beside = false;
    for (const int tile : {banner + 1, banner - 1, banner + 16, banner - 16})
        beside = beside || buildAt(tile, "territory_tower").empty();
    EXPECT_TRUE(beside);
}

// Two members of one alliance donate in turn. Player 1 is the founder and player 2 a member of the
// lowest rank, which lets the test tell apart what belongs to the alliance (levels, paid costs),
// to the rank (how often one may give) and to the donor (balance, profile).
TEST_F(AllianceRulesTest, DonationsRaiseTheAlliancesResearchWithinTheLimitsOfRankAndCategory) {
    const auto donate = [&](const char* who, int research, const char* uid) {
        return errorOf(call(who, "allianceresearch/donate", {{"research_id", research}, {"uid", uid}}));
    };
    // The records are searched by their research_id field instead of by key. An absent Value comes
    // back when the player holds no record of that research, which the test uses to see that a
    // member who leaves has lost it.
    const auto research = [&](int userId, int researchId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == researchId)
                return record;
        return Value();
    };
    EXPECT_EQ(donate("one", 3001, "cur_food"), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(donate("one", 1001, "cur_food"), "research_error_unknown") << "a research of the city";
    EXPECT_EQ(donate("one", 3001, "cur_stone"), "alliance_research_error_not_donatable");

    // A level is reached once every one of its costs is paid, and every member holds the record.
    const double food = dataOf(call("one", "test/balance", {{"uid", "cur_food"}})).number();
    ASSERT_EQ(donate("one", 3001, "cur_food"), "");
    EXPECT_EQ(dataOf(call("one", "test/balance", {{"uid", "cur_food"}})).number(), food - 1000);
    // Food is only one of the two costs of the first level, so the level stays at 0. The payment
    // is read from player 2's copy, although player 1 made it.
    EXPECT_EQ(research(1, 3001)["level"], 0);
    EXPECT_EQ(research(2, 3001)["donations"]["cur_food"], 1000);
    // Player 2 has not given food before. The refusal shows that a cost is paid once for the whole
    // alliance and not once by each donor.
    EXPECT_EQ(donate("two", 3001, "cur_food"), "alliance_research_error_already_donated");
    ASSERT_EQ(donate("two", 3001, "cur_wood"), "");
    EXPECT_EQ(research(1, 3001)["level"], 1);
    // Reaching the level empties the list of paid costs, so that the next level starts with
    // nothing paid. If the old entries stayed, food and wood would count as already donated for
    // level 2.
    EXPECT_EQ(research(2, 3001)["donations"].size(), 0u);

    // The territory research counts against its category's limit of two, not the founder's rank.
    ASSERT_EQ(donate("one", 3003, "cur_wood"), "");
    ASSERT_EQ(donate("one", 3003, "cur_wood"), "");
    EXPECT_EQ(research(2, 3003)["level"], 2);
    // The territory donations have a counter of their own, kept under "1.10", apart from the "1.7"
    // that counts for the lowest rank further down. Two uses reach its limit, which is why the
    // next territory donation is refused while one to 3002 still passes.
    EXPECT_EQ(records(1, "citybuff")["1.10"]["used"], 2);
    EXPECT_EQ(donate("one", 3003, "cur_wood"), "alliance_research_error_limit_reached");
    EXPECT_EQ(donate("one", 3002, "cur_stone"), "") << "the rank's own limit is still free";

    // The founder's profile counts each donation that was taken, those to the territory research apart.
    const Value profile = dataOf(call("one", "profile/get_player_info"));
    // Traced from the calls above: two donations of wood to 3003, of 1500 and then 3000, fall
    // under territory. The 1000 food to 3001 and the stone to 3002 make the other two, so their
    // total must exceed 1000. Refused donations do not count.
    EXPECT_EQ(profile["alliance_territory_donation_count"], 2);
    EXPECT_EQ(profile["alliance_territory_donation_amounts_total"], 1500 + 3000);
    EXPECT_EQ(profile["alliance_research_donation_count"], 2);
    EXPECT_GT(profile["alliance_research_donation_amounts_total"].number(), 1000);
    // Only the wood for 3001 counts for player 2; the food that was refused as already donated
    // does not.
    EXPECT_EQ(dataOf(call("two", "profile/get_player_info"))["alliance_research_donation_count"], 1);

    // A member of the lowest rank has five donations a day; the count starts again once the day is over.
    call("two", "test/set",
         {{"table", "citybuff"},
          {"key", "1.7"},
          {"record",
           json::encode(
               Value{{"buff_id", 7}, {"status", 1}, {"start_time", clock}, {"end_time", clock + 600}, {"used", 5}})}});
    EXPECT_EQ(donate("two", 3002, "cur_wood"), "alliance_research_error_limit_reached");
    // The counter set above ends 600 seconds after the old clock, so 601 puts the time just past
    // it. No tick is needed: the next donation itself finds the period over and begins a new one,
    // leaving used at 1 instead of 6.
    clock += 601;
    EXPECT_EQ(donate("two", 3002, "cur_wood"), "");
    EXPECT_EQ(records(2, "citybuff")["1.7"]["used"], 1);

    // A newcomer is handed the records, and one who leaves gives them back.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_FALSE(research(2, 3003).isPresent());
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The level was reached while player 2 was a member, but it belongs to the alliance, so it
    // comes back as it stands and not reset.
    EXPECT_EQ(research(2, 3003)["level"], 2);
}

// The mark is set by the founder and read mostly through player 2, who may not set it. This shows
// both the check of rank and that the mark is part of the record all members hold.
TEST_F(AllianceRulesTest, OnlyARankThatMayDisbandMarksAResearchAndTheMarkMovesFromTheOneThatHeldIt) {
    const auto mark = [&](const char* who, int research) {
        return errorOf(call(who, "allianceresearch/mark_important", {{"research_id", research}}));
    };
    const auto research = [&](int userId, int researchId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == researchId)
                return record;
        return Value();
    };
    const auto marked = [&](int userId, int researchId) {
        return research(userId, researchId)["marked_important"].truthy();
    };
    EXPECT_EQ(mark("one", 3001), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(mark("two", 3001), "alliance_error_no_permission");
    EXPECT_EQ(mark("one", 1001), "research_error_unknown") << "a research of the city";

    // A research the alliance has no record of yet is marked at its level 0; a donation keeps the mark.
    ASSERT_EQ(mark("one", 3001), "");
    EXPECT_TRUE(marked(2, 3001));
    EXPECT_EQ(research(2, 3001)["level"], 0);
    // Player 2 may donate although marking was refused. The donation writes to the same record
    // that carries the mark, and must change the paid costs without losing it.
    ASSERT_EQ(errorOf(call("two", "allianceresearch/donate", {{"research_id", 3001}, {"uid", "cur_food"}})), "");
    EXPECT_TRUE(marked(1, 3001));
    ASSERT_EQ(mark("one", 3002), "");
    EXPECT_TRUE(marked(2, 3002));
    EXPECT_FALSE(marked(2, 3001)) << "one research holds the mark";
}

// Level 1 of 3001 costs food and wood; level 2 asks for two harvest boosts as well. The test pays
// level 1 in full first, as a donation is checked against the costs of the level being worked on.
TEST_F(AllianceRulesTest, ALevelThatAsksForItemsTakesThemFromTheDonorsBagUntilAllItsCostsArePaid) {
    const auto donate = [&](const char* uid) {
        return errorOf(call("one", "allianceresearch/donate", {{"research_id", 3001}, {"uid", uid}}));
    };
    // How many of item 303 player 1 holds, or zero when there is no stack of it at all.
    const auto boosts = [&] {
        for (const auto& [key, stack] : records(1, "EmpireInventory").fields())
            if (stack["item_id"] == 303)
                return stack["item_count"].number();
        return 0.0;
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(donate("pi_harvest_boost"), "alliance_research_error_not_donatable") << "the first level asks for none";
    ASSERT_EQ(donate("cur_food"), "");
    ASSERT_EQ(donate("cur_wood"), "");
    call("one", "test/set",
         {{"table", "EmpireInventory"},
          {"key", "303"},
          {"record", json::encode(Value{{"item_id", 303}, {"item_count", 1}})}});
    EXPECT_EQ(donate("pi_harvest_boost"), "userinventorycontroller_not_enough_items") << "two are asked for";
    // The refused donation takes nothing: the single boost stays in the bag instead of being kept
    // as a part payment.
    EXPECT_EQ(boosts(), 1);
    call("one", "test/set",
         {{"table", "EmpireInventory"},
          {"key", "303"},
          {"record", json::encode(Value{{"item_id", 303}, {"item_count", 3}})}});
    ASSERT_EQ(donate("pi_harvest_boost"), "");
    // Three boosts less the two that the level asks for. The surplus stays with the donor.
    EXPECT_EQ(boosts(), 1);
    Value record;
    for (const auto& [key, kept] : records(1, "AllianceResearch").fields())
        if (kept["research_id"] == 3001)
            record = kept;
    // Items are entered among the paid costs under their uid, beside the currencies, with the
    // amount taken.
    EXPECT_EQ(record["donations"]["pi_harvest_boost"], 2);
    EXPECT_EQ(record["level"], 1) << "food and wood are still missing";
    // One boost is still in the bag, so the answer does not come from a lack of items. The cost
    // itself is settled, and is checked as such.
    EXPECT_EQ(donate("pi_harvest_boost"), "alliance_research_error_already_donated");
    ASSERT_EQ(donate("cur_food"), "");
    ASSERT_EQ(donate("cur_wood"), "");
    for (const auto& [key, kept] : records(1, "AllianceResearch").fields())
        if (kept["research_id"] == 3001)
            record = kept;
    EXPECT_EQ(record["level"], 2);
    EXPECT_EQ(record["donations"].size(), 0u);
}

TEST_F(AllianceRulesTest, TheBonusOfTheAlliancesProvinceScalesWhatADonationPays) {
    // A level that takes a quarter of a cost in one donation.
    for (Value row : content.sheet("Research").items())
        if (row["id"] == 3001) {
            // Every amount expected below depends on this share reaching the content that the
            // server reads, so it is set before the first donation. With 0.25, the level's 1000
            // food is paid in parts of 250 instead of at once.
            Value first = row["levels"].at(0);
            first.set("donation_percent", 0.25);
        }
    // Gives what left the player's balance, measured before and after the call. A refused donation
    // is reported by the EXPECT but does not stop the test, and then shows up as a payment of 0.
    const auto pays = [&](const char* uid) {
        const double before = dataOf(call("one", "test/balance", {{"uid", uid}})).number();
        EXPECT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3001}, {"uid", uid}})), "");
        return before - dataOf(call("one", "test/balance", {{"uid", uid}})).number();
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    bool told = false;
    // The call answers with a list of messages of several types, so the alliance's own record has
    // to be picked out by its type. Province 1 is checked because the bonus below is stored under
    // that province's key.
    for (const Value& message : call("one", "alliance/sync_alliance").items())
        if (message["type"] == "alliance")
            told = message["content"]["data"]["province_id"] == 1;
    EXPECT_TRUE(told) << "the alliance's record names the leader's home province";

    EXPECT_EQ(pays("cur_food"), 250);
    // Replaces the bonus on each call; the values do not add up. It is an addition to 1, so a
    // bonus of 1 doubles the share and one of -0.5 halves it.
    const auto setBonus = [&](double bonus) {
        call("one", "test/set",
             {{"table", "provincebonus"},
              {"key", "1"},
              {"record", json::encode(Value{{"alliance_donate_multiplier_test_bonus", bonus}})}});
    };
    // Food so far: 250 paid of 1000. The doubled share of 500 brings it to 750.
    setBonus(1);
    EXPECT_EQ(pays("cur_food"), 500) << "the province doubles the share";
    // A bonus of 3 would make the share 250 * 4 = 1000, but only 250 of the food is still owed, so
    // the payment is cut to that.
    setBonus(3);
    EXPECT_EQ(pays("cur_food"), 250) << "never more than is still missing";
    // The food is now fully paid, so wood is used. A share of 125 halved is 62.5, which is charged
    // as 63.
    setBonus(-0.5);
    EXPECT_EQ(pays("cur_wood"), 63) << "a part of the share, rounded up";
}

TEST_F(AllianceRulesTest, AResearchThatTakesTimeRunsAloneForTheAllianceUntilTheTickOrASpeedUpEndsIt) {
    const auto donate = [&](const char* who, int research, const char* uid) {
        return errorOf(call(who, "allianceresearch/donate", {{"research_id", research}, {"uid", uid}}));
    };
    // Finds the timed research, 3002, in a given player's records, so that the same state can be
    // compared between members.
    const auto bulwark = [&](int userId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == 3002)
                return record;
        return Value();
    };
    // Asks to buy the item in the same call, so the test need not put one in the bag first. Item
    // 127 is a speed-up made for alliance research; 103 is passed later to show that another kind
    // is refused.
    const auto speedUp = [&](int item = 127) {
        return errorOf(call(
            "one", "speedup_inventory/use_speedup_item",
            {{"item_id", item}, {"buy", "true"}, {"speedup_type", "AllianceResearchV2"}, {"speedup_target", 3002}}));
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(speedUp(), "research_error_no_work");

    // Bulwark's first level takes twenty minutes from the donation that pays its last cost.
    ASSERT_EQ(donate("one", 3002, "cur_stone"), "");
    // Stone alone starts nothing. The wood pays the last cost, and the time runs from that
    // donation, although the other member made the first one.
    ASSERT_EQ(donate("two", 3002, "cur_wood"), "");
    const Value started = bulwark(1);
    EXPECT_EQ(started["level"], 1) << "the level under way counts";
    EXPECT_EQ(started["starts"], clock);
    EXPECT_EQ(started["ends"], clock + 1200);
    EXPECT_EQ(started["completion_time"], clock + 1200);
    EXPECT_EQ(bulwark(2)["ends"], clock + 1200) << "every member sees it run";
    // Read while the work runs and compared again once it is done. The record already says level
    // 1, but the power that comes from the level must not be granted before the work ends.
    const double power = dataOf(call("one", "profile/get_player_info"))["power"].number();

    // It holds the alliance's one place: nothing more is donated until it ends.
    EXPECT_EQ(donate("one", 3002, "cur_stone"), "alliance_research_error_busy");
    EXPECT_EQ(donate("one", 3001, "cur_food"), "research_error_queue_full");

    // A player's own speed-up does not serve the alliance's research.
    EXPECT_EQ(speedUp(103), "store_invalid_item");
    EXPECT_EQ(bulwark(1)["ends"], clock + 1200);

    // A speed-up of the alliance's own kind takes fifteen minutes off; the rest ends on the kingdom's tick.
    ASSERT_EQ(speedUp(), "");
    // Of the 1200 seconds, 900 are taken off. No time has passed since the start, so 300 remain
    // from the present clock.
    EXPECT_EQ(bulwark(2)["ends"], clock + 300);
    // One second short of the end, a tick must leave the work running. The two seconds added next
    // put the clock one second past the end, and the tick after them closes it.
    clock += 299;
    server->tick();
    EXPECT_TRUE(bulwark(1)["ends"].truthy());
    clock += 2;
    server->tick();
    const Value done = bulwark(2);
    EXPECT_FALSE(done["ends"].truthy());
    EXPECT_FALSE(done["starts"].truthy());
    // Finishing clears the times but does not raise the level again: it was already counted when
    // the work began.
    EXPECT_EQ(done["level"], 1);
    EXPECT_EQ(done["start_time"], done["completion_time"]) << "no place of the queue is held any more";
    EXPECT_GT(dataOf(call("one", "profile/get_player_info"))["power"].number(), power) << "the level now counts";
    EXPECT_EQ(donate("one", 3001, "cur_food"), "");
}

TEST_F(AllianceRulesTest, AGroupOfTwoAlliancesSharesItsRecordsAndItsMembersGifts) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const Value created =
        dataOf(call("one", "alliancegroup/create",
                    {{"name", "Sky Pact"}, {"tag", "sky"}, {"emblem", R"({"type":"static","id":3})"}, {"lang", "en"}}));
    const std::string group = created["group_id"].text();
    ASSERT_FALSE(group.empty());
    // The name and tag differ from the first group's, so neither being taken can cause the
    // refusal; it is the alliance's membership that does.
    EXPECT_EQ(errorOf(call("one", "alliancegroup/create", {{"name", "Again"}, {"tag", "AGN"}})),
              "alliancegroup_error_already_member");
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["tag"], "SKY") << "written in capitals, as an alliance's";

    // The other alliance's leader brings it in, as a bot would; both then hold both memberships.
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "join_group"}})), "");
    const Value looked = dataOf(call("two", "alliancegroup/lookup", {{"group_id", group}}));
    // The founder comes first in the list and the alliance that joined second. The checks after
    // leaving and disbanding use this list, taken while both were still members, to build the keys
    // of records that should be gone.
    ASSERT_EQ(looked["members"].size(), 2u);
    EXPECT_EQ(looked["members"].at(1)["tag"], "HWK");
    int memberships = 0;
    for (const auto& [key, member] : records(1, "AllianceGroupMember").fields())
        memberships += member["_status"] == 1 ? 1 : 0;
    EXPECT_EQ(memberships, 2);

    // Player 2 gives, so the gift is expected at player 1 alone: announced by an event, listed by
    // the sync, and opened by the awarded_gift_id found in that list.
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "send_group_gifts"}})), "");
    EXPECT_EQ(events("one", "EVENT_ALLIANCE_GROUP_GIFT_READY").size(), 1u);
    const Value gifts = dataOf(call("one", "gift/sync_alliance_group_gifts"))["gifts"];
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts.at(0)["group_id"].text(), group);
    const Value opened = dataOf(call("one", "gift/open_alliance_group_gift_by_id",
                                     {{"group_id", group}, {"gift_id", gifts.at(0)["awarded_gift_id"]}}));
    EXPECT_EQ(opened["result"], 1);
    EXPECT_TRUE(dataOf(call("two", "gift/sync_alliance_group_gifts"))["gifts"].empty()) << "none to the giver";

    // The founding alliance can end the group but not walk out of it, so a group is not left
    // without its owner. The member alliance may leave freely.
    EXPECT_EQ(errorOf(call("one", "alliancegroup/leave")), "alliancegroup_error_owner_cannot_leave");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/leave")), "");
    EXPECT_FALSE(records(2, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_EQ(dataOf(call("one", "alliancegroup/lookup", {{"group_id", group}}))["members"].size(), 1u);
    // A membership is kept under the group's id and the alliance's id joined by a dot. The same
    // form is used for invitations and requests between a group and an alliance.
    const Key hawks(group + "." + looked["members"].at(1)["alliance_id"].text());
    EXPECT_FALSE(records(1, "AllianceGroupMember")[hawks].isPresent()) << "the one left behind still counted the other";
    ASSERT_EQ(errorOf(call("one", "alliancegroup/disband")), "");
    EXPECT_FALSE(records(1, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_FALSE(records(1, "AllianceGroupMember")[Key(group + "." + looked["members"].at(0)["alliance_id"].text())]
                     .isPresent());
    EXPECT_EQ(errorOf(call("one", "alliancegroup/lookup", {{"group_id", group}})), "alliancegroup_error_not_found");
}

TEST_F(AllianceRulesTest, AGroupsSettingsReachEveryMemberWithinTheirBoundsAndAnOpenGroupTakesAnAskerAtOnce) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}, {"lang", "en"}}))["group_id"]
            .text();
    ASSERT_FALSE(group.empty());
    // Adds the group's id to the parameters, so the table of refusals and the calls below name
    // only the setting itself.
    const auto set = [&](const std::string& who, const char* action, Value params) {
        params.set("group_id", group);
        return errorOf(call(who, std::string("alliancegroup/") + action, std::move(params)));
    };
    const struct {
        const char* action;
        Value params;
        const char* error;
    } refusals[] = {
        {"set_primary_language", {{"lang_code", "xx"}}, "alliancegroup_error_bad_language"},
        {"set_group_emblem_id", {{"emblem_id", 99}}, "alliancegroup_error_bad_emblem"},
        {"set_description", {{"description", std::string(301, 'a')}}, "alliancegroup_error_description_too_long"},
    };
    for (const auto& refusal : refusals)
        EXPECT_EQ(set("one", refusal.action, refusal.params), refusal.error) << refusal.action;
    // A motto of many-byte letters is cut at a letter, never inside one.
    std::string motto;
    // Each letter takes two bytes in UTF-8, so 70 of them make 140 bytes, and the 120 that are
    // kept hold 60 whole letters. Unlike a description that is too long, which is refused, a long
    // motto is accepted and shortened.
    for (int letter = 0; letter < 70; ++letter)
        motto += "é";
    ASSERT_EQ(set("one", "set_motto", {{"motto", motto}}), "");
    const std::string kept = records(1, "AllianceGroup")[Key(group)]["motto"].text();
    EXPECT_EQ(kept.size(), 120u);
    EXPECT_EQ(kept, motto.substr(0, 120));
    ASSERT_EQ(set("one", "set_description", {{"description", "Keep the pass."}}), "");
    ASSERT_EQ(set("one", "set_primary_language", {{"lang_code", "fr"}}), "");
    ASSERT_EQ(set("one", "set_group_emblem_id", {{"emblem_id", 4}}), "");
    const Value record = records(1, "AllianceGroup")[Key(group)];
    EXPECT_EQ(record["description"], "Keep the pass.");
    EXPECT_EQ(record["primary_language"], "fr");
    EXPECT_EQ(record["emblem_id"], 4);

    // Outside the group nothing may be changed; once the group is open, an alliance that asks is in at once.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    EXPECT_EQ(set("two", "set_motto", {{"motto", "Ours now"}}), "alliancegroup_error_not_member");
    // The search term is part of the name and in another case than "Sky Pact", so a match needs
    // neither the full name nor the same capitals. The tag is found in the same way further down.
    const Value found = dataOf(call("two", "alliancegroup/search", {{"search_term", "pact"}}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found.at(0)["open_recruitment"].truthy());
    ASSERT_EQ(set("one", "set_open_recruitment", {{"enabled", "true"}}), "");
    EXPECT_TRUE(
        dataOf(call("two", "alliancegroup/search", {{"search_term", "SKY"}})).at(0)["open_recruitment"].truthy());
    const Value asked = dataOf(call("two", "alliancegroup/request", {{"group_id", group}}));
    // The answer says at once that the asker is in. No request may remain on the group's side,
    // since nobody has anything left to decide.
    EXPECT_TRUE(asked["joined"].truthy());
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    EXPECT_TRUE(dataOf(call("two", "alliancegroup/search", {{"search_term", "sky"}})).empty())
        << "not the caller's own";
    // A member alliance may change the motto, but only the founder the name.
    EXPECT_EQ(set("two", "set_motto", {{"motto", "Ours too"}}), "");
    // The same alliance has just been allowed to change the motto, so this refusal comes from not
    // being the founder and not from being outside the group.
    EXPECT_EQ(set("two", "set_identity", {{"name", "Hawk Pact"}, {"tag", "HWP"}}), "alliancegroup_error_not_owner");
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["motto"], "Ours too");
}

TEST_F(AllianceRulesTest, AnInvitationReachesBothSidesIsRefusedWhereItCannotHoldAndGoesWithTheGroup) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    const Value hawks =
        dataOf(call("one", "alliancegroup/search_for_candidates", {{"search_term", "hawk"}}))["candidates"];
    ASSERT_EQ(hawks.size(), 1u);
    // The server gives out the ids, so the other alliance's id is taken from the search for
    // candidates. It stays valid through the whole test, since that alliance is never disbanded,
    // while the group's id changes when it is founded anew.
    const Value hawksId = hawks.at(0)["alliance_id"];
    const auto invite = [&] {
        return errorOf(call("one", "alliancegroup/invite", {{"group_id", group}, {"alliance_id", hawksId}}));
    };
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", group}})),
              "alliancegroup_error_no_invite");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/block_alliance", {{"group_id", group}, {"blocked_alliance_id", hawksId}})),
        "");
    // The block is tried before any invitation exists, to show that it stops new ones. It has to
    // be lifted again for the rest of the test to invite at all.
    EXPECT_EQ(invite(), "alliancegroup_error_invite_blocked");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/unblock_alliance", {{"group_id", group}, {"blocked_alliance_id", hawksId}})),
        "");
    ASSERT_EQ(invite(), "");
    const std::string inviteKey = group + "." + hawksId.text();
    const Key key(inviteKey);
    // Both sides hold the invitation under one key, and the record carries what each needs to show
    // it: the alliance's tag for the group, the group's name for the alliance.
    EXPECT_EQ(records(1, "AllianceGroupInvite")[key]["alliance_tag"], "HWK");
    EXPECT_EQ(records(2, "AllianceGroupInvite")[key]["group_name"], "Sky Pact");
    EXPECT_EQ(errorOf(call("two", "alliancegroup/invite", {{"group_id", group}, {"alliance_id", hawksId}})),
              "alliancegroup_error_not_owner");

    // A group that ends takes its invitation with it.
    ASSERT_EQ(errorOf(call("one", "alliancegroup/disband")), "");
    EXPECT_FALSE(records(2, "AllianceGroupInvite")[key].isPresent());
    // The answer is now that the group is unknown, not that the invitation is missing: the group
    // is looked for first.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", group}})),
              "alliancegroup_error_not_found");

    // Taken, an invitation brings the alliance in, and the other invitations to it go.
    const std::string again =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    ASSERT_EQ(errorOf(call("one", "alliancegroup/invite", {{"group_id", again}, {"alliance_id", hawksId}})), "");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", again}})), "");
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(again)].isPresent());
    EXPECT_TRUE(records(1, "AllianceGroupInvite").empty());
    EXPECT_TRUE(records(2, "AllianceGroupInvite").empty());
    EXPECT_EQ(errorOf(call("one", "alliancegroup/invite", {{"group_id", again}, {"alliance_id", hawksId}})),
              "alliancegroup_error_already_member");
}

// The tower's durability is followed from 1000 through damage, repair and ruin until its record is
// gone. The steps build on each other: the tower needs the banner's land, the banner needs the
// research, and each raid counts on what the one before it left.
TEST_F(AllianceRulesTest, RaidsWearABuildingDownARepairFillsItAndANewcomerHoldsItTooUntilLeaving) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3003}, {"uid", "cur_wood"}})), "");
    const auto buildAt = [&](int tile, const char* uid) {
        return errorOf(call("one", "allianceterritory/build",
                            {{"tile_key", "1.5." + std::to_string(tile)}, {"building_uid", uid}}));
    };
    int banner = 0;
    for (int tile = 40; tile < 200 && banner == 0; ++tile)
        if (buildAt(tile, "territory_banner").empty())
            banner = tile;
    ASSERT_NE(banner, 0);
    int tower = 0;
    // The check for zero comes before the attempt to build, so nothing more is placed once a tower
    // stands. Its tile is kept because repairs name the building by tile and the map is searched
    // for it later.
    for (const int tile : {banner + 1, banner - 1, banner + 16, banner - 16})
        if (tower == 0 && buildAt(tile, "territory_tower").empty())
            tower = tile;
    ASSERT_NE(tower, 0);
    const auto towerRecord = [&](int userId) {
        for (const auto& [key, building] : records(userId, "AllianceTerritoryBuilding").fields())
            if (building["definition_id"] == 2)
                return building;
        return Value();
    };
    const std::string towerKey = "1.5." + std::to_string(tower);
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_cannot_repair")
        << "still being built";
    // An hour is enough for the tower to be finished. From here on a refused repair has another
    // reason than the building work.
    clock += 3600;

    // A newcomer holds the alliance's buildings as the founder does.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_TRUE(towerRecord(2).isPresent());
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_FALSE(towerRecord(2).isPresent());

    // A rival raids, once the new player's shield is over: the tower loses part of its durability; the banner cannot
    // be hurt.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    // The raid itself reports no error, so the shield has to be seen in the result: the full 1000
    // is still there.
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 1000) << "still shielded";
    // Four days take the clock past the new player's shield. The repair refused right after it
    // confirms that the earlier raid did no damage.
    clock += 4 * 86400;
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_not_damaged");
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    // The raid takes 400 of the 1000.
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 600);
    ASSERT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})), "");
    EXPECT_EQ(towerRecord(1)["repairing"], 1);
    // The rate says how fast durability is lost, so a negative one means that it grows.
    EXPECT_LT(towerRecord(1)["drain"]["drain_rate"].number(), 0) << "it fills up";
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})), "territory_error_repairing");

    // Once full the repair ends on the kingdom's tick; three more raids bring the tower down, and a ruin cannot be
    // repaired.
    clock += 600;
    server->tick();
    EXPECT_EQ(towerRecord(1)["repairing"], 0);
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 1000);
    // At 400 a raid, the tower goes from 1000 to 600, to 200 and then to nothing, so the third
    // raid is the one that destroys it.
    for (int raid = 0; raid < 3; ++raid)
        ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    EXPECT_EQ(towerRecord(1)["repairing"], 0);
    EXPECT_GT(towerRecord(1)["destroyed_ts"].number(), 0);
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_cannot_repair");
    const Value chunks = dataOf(call("one", "map/get_overlay_info",
                                     {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 5}}}))}}))["chunks"];
    bool fallen = false;
    for (const Value tile : chunks.at(0)["tiles"].items())
        if (tile["id"] == tower)
            fallen = tile["territory"]["destroyed_ts"].number() > 0;
    EXPECT_TRUE(fallen) << "the map shows the ruin";

    // The ruin leaves the map in time.
    clock += 3600;
    // The ruin stays for a while so that the map can show it, and the tick removes the record once
    // that time is over.
    server->tick();
    EXPECT_FALSE(towerRecord(1).isPresent());
}

TEST_F(AllianceRulesTest, AnAllianceAsksToJoinAGroupWhichTakesItInMailsItAndMayBlockIt) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "SKY"}, {"lang", "en"}}))["group_id"]
            .text();
    ASSERT_FALSE(group.empty());
    // A group's tag is one whatever its case, as an alliance's is.
    for (const char* tag : {"SKY", "sky", "Sky"})
        EXPECT_EQ(dataOf(call("two", "alliancegroup/check_tag_availability", {{"new_tag", tag}}))["result"], false)
            << tag;
    EXPECT_EQ(errorOf(call("two", "alliancegroup/create", {{"name", "Low Sky"}, {"tag", "sky"}})),
              "alliancegroup_error_tag_taken");
    // Passing the current tag exempts it from the check. Without it the answer for "sky" would be
    // false, as it is for player 2 above.
    EXPECT_EQ(dataOf(call("one", "alliancegroup/check_tag_availability",
                          {{"current_tag", "SKY"}, {"new_tag", "sky"}}))["result"],
              true)
        << "the group's own tag in another case";
    // A name that the check calls taken is refused when founding too; the hawks stay a candidate below.
    EXPECT_EQ(dataOf(call("two", "alliancegroup/check_name_availability", {{"new_name", "Sky Pact"}}))["result"],
              false);
    EXPECT_EQ(errorOf(call("two", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "SKP"}})),
              "alliancegroup_error_name_taken");
    // The whole answer is searched as text, so the tags are found wherever they stand in it. The
    // caller's own alliance is listed too, since it belongs to no group.
    const std::string candidates = json::encode(dataOf(call("two", "alliancegroup/search_for_candidates")));
    EXPECT_NE(candidates.find("HWK"), std::string::npos);
    EXPECT_EQ(candidates.find("OWL"), std::string::npos) << "an alliance in a group is no candidate";

    // A request taken back leaves neither side holding it; the asker names the groups it asked by their ids.
    ASSERT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
    const Value asked = dataOf(call("two", "alliancegroup/get_alliance_groups",
                                    {{"alliance_group_ids", json::encode(Value::list({Value(group), Value(999)}))}}));
    EXPECT_FALSE(asked["999"_k].isPresent()) << "an unknown id names nothing";
    EXPECT_EQ(asked[Key(group)]["name"], "Sky Pact");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/cancel_request", {{"group_id", group}})), "");
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    EXPECT_TRUE(records(2, "AllianceGroupRequest").empty());
    // The first cancellation removed the request, so a second has nothing to act on. Cancelling
    // does not bar the alliance: it asks again on the next call.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/cancel_request", {{"group_id", group}})),
              "alliancegroup_error_no_request");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
    std::string hawks;
    // The owner learns the asker's id from the request. One request is open here, so the loop can
    // only find that one.
    for (const auto& [key, request] : records(1, "AllianceGroupRequest").fields())
        hawks = request["candidate_id"].text();
    ASSERT_FALSE(hawks.empty()) << "the owner sees the request";
    // The asking alliance cannot let itself in; only the group's owner may accept.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_request", {{"group_id", group}, {"alliance_id", hawks}})),
              "alliancegroup_error_not_owner");
    ASSERT_EQ(errorOf(call("one", "alliancegroup/accept_request", {{"group_id", group}, {"alliance_id", hawks}})), "");
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    const Value stats = dataOf(call("two", "alliancegroup/get_alliance_group_stats", {{"group_id", group}}));
    EXPECT_EQ(stats["alliance_count"], 2);
    // Each of the two alliances has a single player, so the number of players equals the number of
    // alliances.
    EXPECT_EQ(stats["member_count"], 2);

    ASSERT_EQ(errorOf(call("one", "alliancegroup/email_all",
                           {{"group_id", group}, {"email_json", R"({"subject":"Muster","body":"At dawn"})"}})),
              "");
    const Value inbox = dataOf(call("two", "email/get_message_set", {{"mailbox_id", 1}}));
    EXPECT_NE(json::encode(inbox).find("Muster"), std::string::npos);

    // Out again and blocked, the alliance may not ask any more, until it is unblocked.
    ASSERT_EQ(errorOf(call("two", "alliancegroup/leave")), "");
    ASSERT_EQ(
        dataOf(call("one", "alliancegroup/search_alliance_block", {{"group_id", group}, {"name", "hwk"}}))["alliances"]
            .size(),
        1u);
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/block_alliance", {{"group_id", group}, {"blocked_alliance_id", hawks}})),
        "");
    EXPECT_EQ(dataOf(call("one", "alliancegroup/get_blocked_alliances", {{"group_id", group}}))["alliances"].size(),
              1u);
    // The refusal for a blocked alliance differs from the others, and lifting the block is enough
    // to be allowed to ask again.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "alliancegroup_error_blocked");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/unblock_alliance", {{"group_id", group}, {"blocked_alliance_id", hawks}})),
        "");
    EXPECT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
}

TEST_F(AllianceRulesTest, AGroupsMailGoesFromOfficersAsTheirOwnLettersGo) {
    // A third player is needed because the founders of both alliances rank too high to show the
    // refusal. This one joins the first alliance and stays at its lowest rank.
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "join_group"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    const auto mailAll = [&](const char* who, const std::string& subject) {
        return errorOf(call(
            who, "alliancegroup/email_all",
            {{"group_id", group}, {"email_json", json::encode(Value{{"subject", subject}, {"body", "At dawn"}})}}));
    };
    // Looks for the subject anywhere in the inbox as text, so each subject in this test must be
    // one that appears nowhere else. The limit of 100 keeps the later mailings from pushing an
    // earlier letter out of the page that is read.
    const auto holds = [&](const char* who, const std::string& subject) {
        const Value inbox = dataOf(call(who, "email/get_message_set", {{"mailbox_id", 1}, {"limit", 100}}));
        return json::encode(inbox).find(subject) != std::string::npos;
    };

    // The group's sheet lets officers mail the group, not a member of the lowest rank.
    EXPECT_EQ(mailAll("three", "Mutiny"), "alliance_error_rank_not_allowed");
    EXPECT_FALSE(holds("one", "Mutiny"));

    // A member who blocks the sender hears nothing of the group's mail either; the others do.
    const std::string oneName = records(1, "empire")["1"]["name"].text();
    ASSERT_EQ(errorOf(call("two", "block/block_user", {{"blocked_empire_name", oneName}})), "");
    // The mailing succeeds although one recipient has blocked the sender. The letter is left out
    // for that recipient without an error, so the sender is not told.
    ASSERT_EQ(mailAll("one", "Muster"), "");
    EXPECT_TRUE(holds("three", "Muster"));
    EXPECT_FALSE(holds("two", "Muster"));

    // Each mailing is one of the sender's letters, and they run out as the sender's letters do.
    for (int sent = 1; sent < static_cast<int>(Quotas::kLetters.burst); ++sent)
        ASSERT_EQ(mailAll("one", "Roll " + std::to_string(sent)), "") << sent;
    EXPECT_EQ(mailAll("one", "One too many"), Quotas::kLetters.error);
    EXPECT_FALSE(holds("three", "One too many"));
}

TEST_F(AllianceRulesTest, AGroupsEmblemIsABuiltInOneWhenFoundedAsWhenChanged) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const auto found = [&](const char* emblem) {
        return call("one", "alliancegroup/create",
                    {{"name", "Sky Pact"}, {"tag", "sky"}, {"emblem", emblem}, {"lang", "en"}});
    };
    // One id lies above the built-in emblems and one below them, so both ends of the range are
    // checked.
    for (const char* unknown : {R"({"type":"static","id":999})", R"({"type":"static","id":0})"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(errorOf(found(unknown)), "alliancegroup_error_bad_emblem");
    }
    // A refused founding leaves no group behind, so the same name and tag can be used in the next
    // attempt.
    EXPECT_TRUE(records(1, "AllianceGroup").empty());
    const std::string group = dataOf(found(R"({"type":"static","id":2})"))["group_id"].text();
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["emblem_id"], 2);
    EXPECT_EQ(errorOf(call("one", "alliancegroup/set_group_emblem_id", {{"group_id", group}, {"emblem_id", 999}})),
              "alliancegroup_error_bad_emblem");
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["emblem_id"], 2);
}

TEST_F(AllianceRulesTest, ABlockTakesBackTheGroupsInvitationAsItTurnsDownTheRequest) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    const std::string hawks =
        dataOf(call("one", "alliancegroup/search_for_candidates", {{"search_term", "hawk"}}))["candidates"]
            .at(0)["alliance_id"]
            .text();
    const std::string candidacyKey = group + "." + hawks;
    const Key key(candidacyKey);
    // A failed ASSERT inside this lambda returns from the lambda and not from the test, so the
    // checks after the call still run.
    const auto block = [&] {
        ASSERT_EQ(
            errorOf(call("one", "alliancegroup/block_alliance", {{"group_id", group}, {"blocked_alliance_id", hawks}})),
            "");
    };
    const auto unblock = [&] {
        ASSERT_EQ(errorOf(call("one", "alliancegroup/unblock_alliance",
                               {{"group_id", group}, {"blocked_alliance_id", hawks}})),
                  "");
    };
    // The group's invitation and the alliance's request each go with the block, from both sides' records, and the
    // blocked alliance comes in by neither.
    struct Candidacy {
        // The class of record that holds this kind of candidacy. Both kinds use the same key, so
        // one loop can check either.
        const char* classKey;
        // Starts the candidacy and answers with the error key, empty when it worked.
        std::function<std::string()> open;
        // Tries to complete it from the opposite side: an invitation is taken by the alliance, a
        // request by the group's owner.
        std::function<std::string()> take;
    };
    const Candidacy candidacies[] = {
        {"AllianceGroupInvite",
         [&] { return errorOf(call("one", "alliancegroup/invite", {{"group_id", group}, {"alliance_id", hawks}})); },
         [&] { return errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", group}})); }},
        {"AllianceGroupRequest", [&] { return errorOf(call("two", "alliancegroup/request", {{"group_id", group}})); },
         [&] {
             return errorOf(call("one", "alliancegroup/accept_request", {{"group_id", group}, {"alliance_id", hawks}}));
         }},
    };
    for (const Candidacy& candidacy : candidacies) {
        SCOPED_TRACE(candidacy.classKey);
        ASSERT_EQ(candidacy.open(), "");
        // The record must exist before the block; otherwise finding it gone afterwards would prove
        // nothing.
        ASSERT_TRUE(records(2, candidacy.classKey)[key].isPresent());
        block();
        EXPECT_FALSE(records(1, candidacy.classKey)[key].isPresent());
        EXPECT_FALSE(records(2, candidacy.classKey)[key].isPresent());
        // The refusal may differ between the two kinds, so any error is accepted. The check after
        // it makes sure that the alliance did not get in.
        EXPECT_NE(candidacy.take(), "");
        EXPECT_FALSE(records(2, "AllianceGroup")[Key(group)].isPresent()) << "not in the group";
        // Each round has to lift its block, since the next candidacy could not be opened while the
        // alliance is still blocked.
        unblock();
    }
}

} // namespace
} // namespace veldrane::sandbox
