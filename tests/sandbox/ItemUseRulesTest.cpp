/*
 * Plays item uses through the request entry point of a game server that runs inside the test, then
 * compares the answered error and the player's saved records with what the item should do. A
 * fixture builds a new server, state directory and player for each test, so no test sees another's
 * changes. A test usually sends a request through the fixture's helpers and reads the records
 * back; where it needs a state that a new player lacks, it edits the records directly first. Time
 * stands still unless a test moves the clock itself.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace veldrane::sandbox {
namespace {

// The fixture's clock starts here. Tests that expect exact stamps, such as an end one day later at
// kNow + 86400, rely on not having moved the clock.
constexpr double kNow = 1'800'000'000;

/// The sample's item uses that a new player starts with: two rations of 50 hero energy, a charter that lifts the
/// first hero to level 5, three skill points, three tokens of 100 VIP points, a day of VIP, a random teleport, two
/// vials of 50 dark energy, a satchel of five gear slots, a daily quest refresh and a donation limit reset.
class ItemUseRules : public testing::Test {
protected:
    // The clock is installed before the session starts, so that the new player's first stamps
    // already come from the test's time. The session is asked for with no token and makes the
    // player whom the helpers below read as number 1.
    ItemUseRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    // Adds the session to the given params and hands back the content of the first message of the
    // answer alone. What a test needs from it is under "error" or "data".
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    // Sends the item's id as text and returns the error code. An answer without an error gives the
    // empty string, so a comparison with "" means that the use was accepted.
    std::string use(const std::string& action, int itemId, Value params = Value::map()) {
        params.set("item_id", std::to_string(itemId));
        return call(action, params)["error"].text("");
    }
    // Reads the saved player afresh at each call. A Value taken before a request therefore serves
    // as the old state, and a test must call this again to see the new one.
    Value records(const std::string& kind) { return server->savedPlayer(1)["records"][kind]; }
    Value hero() { return records("hero")["1"]; }
    // A stack that is used up counts as 0 here, even where its record is gone. A test that cares
    // about the difference asks the record whether it is present.
    double owned(int itemId) { return records("EmpireInventory")[std::to_string(itemId)]["item_count"].number(); }
    void setHero(const Value& fields) {
        // Setting a record changes the named fields and leaves the others as they were, so a test
        // states just what it needs to differ.
        server->change(1, [fields](Call& call) { call.player.set("hero", "1", fields); });
    }

    /// The farms of the city: their levels by slot.
    std::map<int, int> farms() {
        std::map<int, int> levels;
        // Building records are keyed by city and slot, as "1.21". Dropping the first two
        // characters leaves "21", the slot, which holds as long as the city's number has one
        // digit. Building 3 is the farm.
        for (const auto& [key, building] : records("building").fields())
            if (building["building_id"] == 3)
                levels[Value(std::string(key).substr(2)).integer()] = building["level"].integer();
        return levels;
    }

    double now = kNow;
    TemporaryDirectory state;
    // The server reads its sheets from this same object, so a test can change a rule's data by
    // editing a row here. Each test loads its own, and such an edit ends with the test.
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Declared after the directory, the content and the rules that it is built from: members are
    // destroyed in reverse order, so the server goes before they do. It is optional because the
    // constructor's body builds it.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ItemUseRules, EnergyFillsATiredHeroUpToItsCap) {
    EXPECT_EQ(use("inventory/use_hero_energy", 4101), "hero_energy_already_full") << "a new hero is rested";
    EXPECT_EQ(owned(4101), 2);

    // Energy is stored multiplied by 3600, so 20 * 3600 stands for 20 energy. The stamp equals the
    // clock, so no elapsed time enters the sums: 20 + 50 gives 70, and the next 50 would give 120
    // but stops at 100.
    setHero({{"energy_x_3600", 20 * 3600}, {"energy_updated_ts", kNow}});
    EXPECT_EQ(use("inventory/use_hero_energy", 4101), "");
    EXPECT_EQ(hero()["energy_x_3600"], 70 * 3600);
    EXPECT_EQ(hero()["energy_updated_ts"], kNow);
    EXPECT_EQ(use("inventory/use_hero_energy", 4101), "");
    EXPECT_EQ(hero()["energy_x_3600"], 100 * 3600) << "no further than the cap";
    EXPECT_EQ(owned(4101), 0);

    // With no energy left and buying allowed, neither a full hero nor an empty bag can be the
    // cause of the refusal. What remains is the hero's status.
    setHero({{"energy_x_3600", 0}, {"status", 1}});
    EXPECT_EQ(use("inventory/use_hero_energy", 4101, {{"buy", "true"}}), "herocontroller_hero_not_available");
}

TEST_F(ItemUseRules, ALevelItemLiftsItsHeroOnceToItsLevel) {
    EXPECT_EQ(use("hero_inventory/use_hero_level_item", 4102), "");
    EXPECT_EQ(hero()["level"], 5);
    EXPECT_EQ(hero()["experience"], 5000) << "the experience that level 5 asks for";
    EXPECT_EQ(hero()["skill_points"], 15);
    EXPECT_EQ(owned(4102), 0);

    // The one charter is spent, so the request offers to buy another; otherwise the missing item
    // could explain a refusal. The hero already stands at the level that the item gives, and there
    // is nothing to lift.
    EXPECT_EQ(use("hero_inventory/use_hero_level_item", 4102, {{"buy", "true"}}), "cannot_use_hero_lv_item_invalid_lv");
    EXPECT_EQ(hero()["level"], 5);
}

TEST_F(ItemUseRules, SkillPointsGoToTheHeroTree) {
    EXPECT_EQ(use("inventory/use_skill_point_item", 4103, {{"amount", "2"}}), "");
    EXPECT_EQ(hero()["skill_points"], 5);
    EXPECT_EQ(hero()["total_skill_points_hero"], 5);
    // One item is left of three and two are asked for. The request is refused whole: the last item
    // is not spent on half of it.
    EXPECT_EQ(use("inventory/use_skill_point_item", 4103, {{"amount", "2"}}),
              "userinventorycontroller_not_enough_items");
    EXPECT_EQ(owned(4103), 1);
    // The remaining item would cover this request, so the error concerns the hero's number and not
    // the stock.
    EXPECT_EQ(use("inventory/use_skill_point_item", 4103, {{"hero_id", "7"}}), "herocontroller_hero_not_found");
}

TEST_F(ItemUseRules, VipPointsRaiseTheLevelUntilTheLast) {
    EXPECT_EQ(records("UserVip")["1"]["vip_level"], 0);
    EXPECT_EQ(use("inventory/use_vip_points", 4104), "");
    EXPECT_EQ(records("UserVip")["1"]["vip_level"], 1) << "100 points reach level 1";
    // The two remaining tokens go in one request, 100 + 2 * 100 = 300 points. The level follows
    // from the total and is written to two records, the VIP record and the empire's.
    EXPECT_EQ(use("inventory/use_vip_points", 4104, {{"amount", "2"}}), "");
    EXPECT_EQ(records("UserVip")["1"]["vip_points"], 300);
    EXPECT_EQ(records("UserVip")["1"]["vip_level"], 2);
    EXPECT_EQ(records("empire")["1"]["vip_level"], 2) << "what the other players see";

    server->change(1, [](Call& call) { call.player.set("UserVip", "1", {{"vip_level", 3}}); });
    EXPECT_EQ(use("inventory/use_vip_points", 4104, {{"buy", "true"}}), "vip_already_max");
    // The level is still the last one from the step above, yet the answer now names the feature.
    // The switch is therefore weighed before the level.
    server->change(1,
                   [](Call& call) { call.player.set("GameFeatureCohort", "Global", {{"LegacyVipFeature", false}}); });
    EXPECT_EQ(use("inventory/use_vip_points", 4104, {{"buy", "true"}}), "err_feature_not_enabled");
}

TEST_F(ItemUseRules, ASubscriptionRunsOnFromWhatIsLeft) {
    EXPECT_EQ(use("inventory/use_vip_subscription", 4105), "");
    EXPECT_EQ(records("UserVip")["1"]["vip_subscription_starts"], kNow);
    EXPECT_EQ(records("UserVip")["1"]["vip_subscription_expires"], kNow + 86400);
    // The first day has not begun to run down, as the clock stands still. The second is added to
    // its end, giving kNow + 172800, while the start stays where it was.
    EXPECT_EQ(use("inventory/use_vip_subscription", 4105, {{"buy", "true"}}), "");
    EXPECT_EQ(records("UserVip")["1"]["vip_subscription_starts"], kNow);
    EXPECT_EQ(records("UserVip")["1"]["vip_subscription_expires"], kNow + 2 * 86400);
    EXPECT_EQ(use("inventory/use_vip_subscription", 4104), "store_invalid_item");
}

TEST_F(ItemUseRules, ARandomTeleportLandsTheCityOnAFreeTileOfItsProvince) {
    const Value before = records("city")["1"]["map"];
    EXPECT_EQ(use("teleport_inventory/use_random_teleport", 4106), "");
    const Value after = records("city")["1"]["map"];
    EXPECT_EQ(after["province_id"], before["province_id"]);
    // Chunk and tile are compared as a pair. A random landing may keep one of the two numbers by
    // chance, and the city has still moved as long as the other differs.
    EXPECT_NE(std::make_pair(after["chunk_id"].integer(), after["tile_id"].integer()),
              std::make_pair(before["chunk_id"].integer(), before["tile_id"].integer()));
    EXPECT_EQ(owned(4106), 0);
    EXPECT_EQ(use("teleport_inventory/use_random_teleport", 4106), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(use("teleport_inventory/use_random_teleport", 3401), "store_invalid_item") << "a targeted teleport";
}

TEST_F(ItemUseRules, DarkEnergyAndGearSlotsGoWhereTheirFeaturesCountThem) {
    // The gain is measured against what the player had before, so the test does not depend on a
    // new player's starting energy. Two vials of 50 make the 100.
    const double energy = records("empire_dungeon")["1"]["dark_energy_count"].number();
    EXPECT_EQ(use("inventory/use_prize_cave_item", 4107, {{"use_count", "2"}}), "");
    EXPECT_EQ(records("empire_dungeon")["1"]["dark_energy_count"], energy + 100);
    EXPECT_EQ(owned(4107), 0);

    const int slots = records("empire")["1"]["craft_slots"].integer();
    EXPECT_EQ(use("craft_inventory/use_equipment_bag_item", 4108), "");
    EXPECT_EQ(records("empire")["1"]["craft_slots"], slots + 5);
    // 256 slots is the most that satchels fill up to. The record is set there directly, as getting
    // there by satchels of five would take many uses.
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"craft_slots", 256}}); });
    EXPECT_EQ(use("craft_inventory/use_equipment_bag_item", 4108, {{"buy", "true"}}), "equipment_bag_slots_full");
}

TEST_F(ItemUseRules, ARefreshHandsOutNewDailyQuests) {
    call("timed_quest/check_quest_gen");
    // Quests are told apart by their record keys. New quests come under new keys, so a changed
    // list of keys shows that the set was replaced and not just reset.
    const auto ids = [&] {
        std::vector<std::string> keys;
        for (const auto& [key, quest] : records("daily_quest").fields())
            keys.push_back(key);
        return keys;
    };
    const std::vector<std::string> before = ids();
    // Without quests to begin with, the comparison after the refresh would prove nothing about
    // replacing them, so the test stops here.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(use("inventory/use_quest_refresh_item", 4109), "");
    EXPECT_NE(ids(), before);
    EXPECT_EQ(owned(4109), 0);
    EXPECT_EQ(use("inventory/use_quest_refresh_item", 4108), "store_invalid_item");
}

TEST_F(ItemUseRules, ADonationResetGivesBackWhatTheRanksLimitSpent) {
    // The same request is sent at each stage, and each answer shows the next condition: first
    // membership, then something to give back, then success. It never offers to buy, so the single
    // item must have outlived both refusals.
    const auto reset = [&] { return use("research_inventory/use_alliance_research_donation_reset_limit", 4110); };
    EXPECT_EQ(reset(), "alliance_error_not_member");
    ASSERT_EQ(call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})["error"].text(""), "");
    EXPECT_EQ(reset(), "alliance_research_donation_reset_empty") << "nothing donated yet";
    ASSERT_EQ(call("allianceresearch/donate", {{"research_id", "3001"}, {"uid", "cur_food"}})["error"].text(""), "");
    // The count of donations sits in a city buff, found by its "used" field and not by a key. The
    // -1 for no such buff keeps that case apart from the 0 that a reset leaves.
    const auto used = [&] {
        for (const auto& [key, buff] : records("citybuff").fields())
            if (buff["used"].isPresent())
                return buff["used"].integer();
        return -1;
    };
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(reset(), "");
    EXPECT_EQ(used(), 0);
    EXPECT_EQ(owned(4110), 0);
}

TEST_F(ItemUseRules, BookmarksAndLegendaryBagsMakeRoom) {
    const int bookmarks = records("empire")["1"]["bookmark_limit"].integer();
    EXPECT_EQ(use("inventory/use_bookmark", 4111), "");
    EXPECT_EQ(records("empire")["1"]["bookmark_limit"], bookmarks + 5);
    // Two short of the limit of 50. The item is worth five places but adds two here and is still
    // accepted; it is refused once no place at all is left.
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"bookmark_limit", 48}}); });
    EXPECT_EQ(use("inventory/use_bookmark", 4111, {{"buy", "true"}}), "");
    EXPECT_EQ(records("empire")["1"]["bookmark_limit"], 50) << "no further than the most";
    EXPECT_EQ(use("inventory/use_bookmark", 4111, {{"buy", "true"}}), "bookmark_item_limit_reached");

    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"craft_slots", 256}}); });
    EXPECT_EQ(use("craft_inventory/use_equipment_bag_item", 4108), "equipment_bag_slots_full");
    // This item adds ten slots beyond the satchels' limit, 256 + 10 = 266, and also records them
    // as extra. The extra count is what lifts the satchels' limit afterwards.
    EXPECT_EQ(use("craft_inventory/use_extra_craft_slot_item", 4112), "") << "past the satchels' most";
    EXPECT_EQ(records("empire")["1"]["craft_slots"], 266);
    EXPECT_EQ(records("empire")["1"]["extra_craft_slots"], 10);
    // Lowers the total and leaves the ten extra slots on record. The limit is now 256 + 10 = 266,
    // so a satchel takes 258 to 263, which would have been refused before.
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"craft_slots", 258}}); });
    EXPECT_EQ(use("craft_inventory/use_equipment_bag_item", 4108), "");
    EXPECT_EQ(records("empire")["1"]["craft_slots"], 263) << "satchels now fill past the old most";
}

TEST_F(ItemUseRules, ABuildingMovesOnlyWhereNeitherItNorTheOneInItsWayIsFixed) {
    const auto kindAt = [&](int slot) { return records("building")["1." + std::to_string(slot)]["building_id"]; };
    const Value farm = kindAt(21);
    const Value logCamp = kindAt(22);
    ASSERT_NE(farm, logCamp);
    // Each row refers to the sheet's own data, so setting a field through it changes what the
    // server reads. Just the log camp becomes fixed; the farm may still move.
    for (Value row : content.sheet("Building").items())
        if (row["id"] == logCamp)
            row.set("immovable", true);
    // Both directions are tried because a move swaps two buildings. From 21 to 22 the fixed one is
    // in the way, from 22 to 21 it is the one being moved, and each must be refused.
    for (const auto& [from, to] : {std::pair(21, 22), std::pair(22, 21)}) {
        EXPECT_EQ(use("inventory/use_building_move", 511, {{"this_slot", from}, {"other_slot", to}}),
                  "building_error_fixed")
            << "from " << from << " to " << to;
        EXPECT_EQ(kindAt(21), farm);
        EXPECT_EQ(kindAt(22), logCamp);
        EXPECT_EQ(owned(511), 3) << "a refused move keeps its item";
    }

    // Takes the flag off again and repeats the first move. Its success shows that the flag alone
    // caused the refusals.
    for (Value row : content.sheet("Building").items())
        if (row["id"] == logCamp)
            row.set("immovable", false);
    EXPECT_EQ(use("inventory/use_building_move", 511, {{"this_slot", 21}, {"other_slot", 22}}), "");
    EXPECT_EQ(kindAt(21), logCamp);
    EXPECT_EQ(kindAt(22), farm);
    EXPECT_EQ(owned(511), 2);
}

TEST_F(ItemUseRules, ARefillGivesBackTheAttacksOnCreatures) {
    EXPECT_EQ(use("attackdatalimitinventory/use_attack_data_limit_refill", 4113), "attack_data_limit_full");
    // One attack left and a refill still to come in ten minutes. The item must both fill the count
    // to the record's own maximum and clear the waiting time, which has no meaning once the count
    // is full.
    server->change(1, [](Call& call) {
        call.player.set("UserAttackDataLimit", "solo_limit_elite",
                        {{"attacks_remaining", 1}, {"refill_ts", kNow + 600}});
    });
    EXPECT_EQ(use("attackdatalimitinventory/use_attack_data_limit_refill", 4113), "");
    const Value limit = records("UserAttackDataLimit")["solo_limit_elite"];
    EXPECT_EQ(limit["attacks_remaining"], limit["max_attacks"]);
    EXPECT_FALSE(limit["refill_ts"].truthy());
    EXPECT_EQ(owned(4113), 0);
    EXPECT_EQ(use("attackdatalimitinventory/use_attack_data_limit_refill", 4108), "store_invalid_item");
}

TEST_F(ItemUseRules, AGearChestPutsEachPieceInAFreeSlot) {
    const auto pieces = [&] {
        std::vector<std::pair<int, int>> held;
        for (const auto& [key, item] : records("craftitem").fields())
            held.emplace_back(item["item_id"].integer(), item["quality"].integer());
        // Records come in the order of their keys, which says nothing of the item ids. Sorting
        // lets the test compare the pieces with a fixed list.
        std::ranges::sort(held);
        return held;
    };
    // The chest is all or nothing. One free slot could take one of the two pieces, but the use is
    // refused and the chest stays whole; with 20 slots both go in.
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"craft_slots", 1}}); });
    EXPECT_EQ(use("craft_inventory/use_crafteditems_item", 4114), "craft_no_free_slot") << "two pieces, one slot";
    EXPECT_EQ(owned(4114), 1);
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"craft_slots", 20}}); });
    EXPECT_EQ(use("craft_inventory/use_crafteditems_item", 4114), "");
    EXPECT_EQ(pieces(), (std::vector<std::pair<int, int>>{{1, 2}, {4, 2}})) << "the helm and the blade, both fine";
    EXPECT_EQ(use("craft_inventory/use_crafteditems_item", 4113), "store_invalid_item");
}

TEST_F(ItemUseRules, GemAndMaterialChestsFillTheCraftingStock) {
    // Which gem a chest yields is left to chance, so the test sums over the ids that may come out
    // and does not expect a certain one.
    const auto stock = [&](std::initializer_list<int> ids) {
        double total = 0;
        for (const int id : ids)
            total += records("EmpireCraftResource")[std::to_string(id)]["item_count"].number();
        return total;
    };
    const double favor = records("user")["1"]["favor"].number();
    // Ids 201 and 202 name gems in the crafting stock and quite different items in the bag. Noting
    // the bag's counts first shows later that the gems did not end up there.
    const double food = owned(201) + owned(202);
    EXPECT_EQ(use("inventory/use_random_chest", 405), "userinventorycontroller_not_enough_items");
    // The player has none of these chests, so all three are bought at once. The gold falls by 360,
    // which is 120 for each.
    EXPECT_EQ(use("inventory/use_random_chest", 405, {{"buy", "true"}, {"total_count", "3"}}), "");
    EXPECT_EQ(records("user")["1"]["favor"].number(), favor - 360);
    EXPECT_EQ(stock({201, 202, 211, 212}), 3) << "a ruby or a sapphire from each";
    EXPECT_EQ(owned(405), 0);
    EXPECT_EQ(owned(201) + owned(202), food) << "not the catalogue's items that share the gems' ids";

    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "406", {{"item_id", 406}, {"item_count", 1}}); });
    // Calls the action directly because the answer's rewards are needed as well as its error. The
    // draw is random, so the stock's gain is checked against what the answer tells.
    const Value opened = call("inventory/use_random_chest", {{"item_id", "406"}});
    ASSERT_EQ(opened["error"].text(""), "");
    const double drawn = stock({1, 2, 7, 13});
    EXPECT_TRUE(drawn == 1 || drawn == 2) << drawn;
    double told = 0;
    for (const auto& [uid, count] : opened["data"]["rewards"].fields())
        told += count.number();
    EXPECT_EQ(told, drawn) << "the answer names what was drawn";
    EXPECT_EQ(owned(406), 0);
}

/// A chest opener opens up to its value of random chests in one go and is used up; it opens no more than that, and
/// only an opener that the player holds counts.
TEST_F(ItemUseRules, AChestOpenerOpensUpToItsValueOfChestsAtOnce) {
    ASSERT_EQ(owned(402), 6) << "a new player's lucky chests";
    const Value withOpener = {{"total_count", "5"}, {"opener_id", "410"}};
    EXPECT_EQ(use("inventory/use_random_chest", 402, withOpener), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(owned(402), 6) << "no opener, no chest opened";
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "410", {{"item_id", 410}, {"item_count", 1}}); });
    // The opener is in the bag by now, so this refusal comes from the count: six asked for where
    // the opener allows five. Before, the same error as for an empty bag came from the missing
    // opener.
    EXPECT_EQ(use("inventory/use_random_chest", 402, {{"total_count", "6"}, {"opener_id", "410"}}),
              "store_invalid_item")
        << "an opener of five opens no sixth";
    EXPECT_EQ(use("inventory/use_random_chest", 402, {{"total_count", "5"}, {"opener_id", "407"}}),
              "store_invalid_item")
        << "a key is no opener";
    EXPECT_EQ(owned(407), 1);
    // Five of the six chests go, and the opener with them. That six were still there shows that
    // the refused requests above opened none.
    EXPECT_EQ(use("inventory/use_random_chest", 402, withOpener), "");
    EXPECT_EQ(owned(402), 1);
    EXPECT_EQ(owned(410), 0);
}

/// A locked chest takes what opening it costs, and without it neither opens nor is charged for.
TEST_F(ItemUseRules, ALockedChestTakesItsKeys) {
    const double favor = records("user")["1"]["favor"].number();
    ASSERT_EQ(owned(407), 1) << "a new player's key";
    EXPECT_EQ(use("inventory/use_random_chest", 409), "userinventorycontroller_not_enough_items") << "no seal";
    // Offering to buy does not help: it covers the chest and not what the chest takes to open. The
    // refusal comes before any payment, as the unchanged gold shows.
    EXPECT_EQ(use("inventory/use_random_chest", 409, {{"buy", "true"}}), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(owned(409), 1);
    EXPECT_EQ(owned(407), 1);
    EXPECT_EQ(records("user")["1"]["favor"].number(), favor) << "a refused opening buys nothing";

    const double speedups = owned(103);
    EXPECT_EQ(use("inventory/use_treasures_item", 408), "");
    EXPECT_EQ(owned(408), 0);
    EXPECT_EQ(owned(407), 0);
    EXPECT_EQ(owned(103), speedups + 2);
    // The chest could be bought, but the player's one key went into the first opening. The gold
    // stays as it was, so no chest is paid for that could not be opened.
    EXPECT_EQ(use("inventory/use_treasures_item", 408, {{"buy", "true"}}), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(records("user")["1"]["favor"].number(), favor);
}

TEST_F(ItemUseRules, BeastItemsGoToTheBeastAtHome) {
    EXPECT_EQ(use("beast_inventory/use_beast_level_item", 4115), "beast_error_not_found");
    // Record "1.1" gives the player a beast at home, one level short of the top, with five skill
    // points. Two more points make seven, and one level item reaches level 5.
    server->change(1, [](Call& call) {
        call.player.set("beast_unit", "1.1",
                        {{"beast_id", 1}, {"level", 4}, {"is_in_city", true}, {"total_skill_points_beast", 5}});
    });
    const auto beast = [&] { return records("beast_unit")["1.1"]; };
    EXPECT_EQ(use("beast_inventory/use_beast_skill_point_item", 4116, {{"amount", "2"}}), "");
    EXPECT_EQ(beast()["total_skill_points_beast"], 7);
    EXPECT_EQ(use("beast_inventory/use_beast_level_item", 4115), "");
    EXPECT_EQ(beast()["level"], 5);
    // Bought, as the one level item is used. The beast now stands at its top level, so the
    // purchase must not go through either.
    EXPECT_EQ(use("beast_inventory/use_beast_level_item", 4115, {{"buy", "true"}}), "beast_level_max");
    EXPECT_EQ(owned(4115), 0);
}

TEST_F(ItemUseRules, PicturesAndFramesAreUnlockedAndWorn) {
    // A picture that is sold and not unlocked, a prisoner's and one that names none are refused.
    for (const auto& [picture, refusal] : {std::pair{"2", "profile_avatar_locked"},
                                           std::pair{"6", "store_invalid_item"}, std::pair{"99", "store_invalid_item"}})
        EXPECT_EQ(use("inventory/change_profile_image", 4122, {{"image_index", picture}, {"buy", "true"}}), refusal)
            << picture;
    // The error names the frame, so picture 1 itself needs no unlocking. Picture and frame are one
    // request, and a locked part refuses the whole of it.
    EXPECT_EQ(
        use("inventory/change_profile_image", 4122, {{"image_index", "1"}, {"adornment_index", "1"}, {"buy", "true"}}),
        "profile_adornment_locked");
    EXPECT_EQ(use("inventory/unlock_avatar", 4120), "");
    EXPECT_EQ(use("inventory/unlock_adornment", 4121), "");
    // Unlocked objects are answered as a map from an object's id to 1, one map for each type. Both
    // must be there before the request below may wear picture 2 and frame 1 together.
    EXPECT_EQ(call("inventory/get_unlocked_objects", {{"object_type", "adornment"}})["data"]["objects"]["1"], 1);
    EXPECT_EQ(call("inventory/get_unlocked_objects", {{"object_type", "avatar"}})["data"]["objects"]["2"], 1);
    EXPECT_EQ(
        use("inventory/change_profile_image", 4122, {{"image_index", "2"}, {"adornment_index", "1"}, {"buy", "true"}}),
        "");
    EXPECT_EQ(records("empire")["1"]["profile_image_idx"], 2);
    EXPECT_EQ(records("empire")["1"]["adornment_index"], 1);
}

TEST_F(ItemUseRules, TheEmpireAndTheHeroTakeTheNamesThatThePlayerGives) {
    // Each name fails in its own way: two letters, nineteen characters, a leading space, two
    // spaces in a row, a punctuation mark, nothing at all. "Iron Vale 2" below shows that single
    // spaces and digits are allowed.
    for (const char* unfair : {"Al", "A name far too long", " Lead", "Two  spaces", "Semi;colon", ""})
        EXPECT_EQ(use("inventory/use_rename_item", 4150, {{"name", unfair}, {"buy", "true"}}), "rename_name_invalid")
            << unfair;
    // The kingdom's herald signs its notices: no empire poses as it, in any case.
    for (const char* herald : {"Herald", "hERALD"})
        EXPECT_EQ(use("inventory/use_rename_item", 4150, {{"name", herald}, {"buy", "true"}}), "rename_name_taken")
            << herald;
    EXPECT_EQ(use("inventory/use_rename_item", 4150, {{"name", "Iron Vale 2"}, {"buy", "true"}}), "");
    EXPECT_EQ(records("empire")["1"]["name"], "Iron Vale 2");
    EXPECT_EQ(use("inventory/use_rename_item", 4122, {{"name", "Iron Vale"}, {"buy", "true"}}), "store_invalid_item")
        << "no rename item";

    // A locked hero name takes no new one until the lock has run out.
    server->change(
        1, [](Call& call) { call.player.set("citybuff", "1.11", {{"buff_id", 11}, {"end_time", kNow + 3600}}); });
    EXPECT_EQ(use("inventory/use_rename_item", 4151, {{"name", "Wren"}, {"buy", "true"}}),
              "hero_name_locked_description");
    // Removes the lock's record instead of moving the clock past its end. The same request is then
    // accepted, so the lock was its one obstacle.
    server->change(1, [](Call& call) { call.player.remove("citybuff", "1.11"); });
    EXPECT_EQ(use("inventory/use_rename_item", 4151, {{"name", "Wren"}, {"buy", "true"}}), "");
    EXPECT_EQ(hero()["name"], "Wren");
}

TEST_F(ItemUseRules, TheHeroTakesNewLooksAndItsNameIsUnlocked) {
    // A gender that no look has, and a portrait that names none, are refused.
    EXPECT_EQ(use("inventory/use_hero_select_item", 4123, {{"portrait_id", "3"}, {"gender", "x"}, {"buy", "true"}}),
              "store_invalid_item");
    EXPECT_EQ(use("inventory/use_hero_select_item", 4123, {{"portrait_id", "99"}, {"gender", "m"}, {"buy", "true"}}),
              "store_invalid_item");
    EXPECT_EQ(use("inventory/use_hero_select_item", 4123, {{"portrait_id", "3"}, {"gender", "m"}, {"buy", "true"}}),
              "");
    EXPECT_EQ(hero()["portrait_id"], 3);
    EXPECT_EQ(hero()["gender"], "m");

    // The item is of use only against a running lock. Without one it is refused, so that nobody
    // pays for nothing; with one it removes the lock's record at once, though an hour was left.
    EXPECT_EQ(use("hero_inventory/unlock_hero_rename", 4124, {{"buy", "true"}}), "hero_name_not_locked");
    server->change(
        1, [](Call& call) { call.player.set("citybuff", "1.11", {{"buff_id", 11}, {"end_time", kNow + 3600}}); });
    EXPECT_EQ(use("hero_inventory/unlock_hero_rename", 4124, {{"buy", "true"}}), "");
    EXPECT_FALSE(records("citybuff")["1.11"].isPresent());
}

TEST_F(ItemUseRules, ABundleRaisesTheFarmsThatStandAndBuildsOneMore) {
    ASSERT_EQ(farms(), (std::map<int, int>{{21, 1}}));
    // Puts building 1.2 to work. The bundle concerns farms alone, yet any building at work is
    // enough to hold it back.
    server->change(1, [](Call& call) {
        call.player.set("building", "1.2", {{"action", "upgrade"}, {"starts", kNow}, {"ends", kNow + 60}});
    });
    EXPECT_EQ(use("inventory/use_bundle_item", 4126), "bundleitem_cannot_use_message") << "while the wall is at work";
    server->change(1, [](Call& call) { call.player.set("building", "1.2", {{"action", false}, {"ends", false}}); });

    EXPECT_EQ(use("inventory/use_bundle_item", 4126), "");
    const std::map<int, int> raised = farms();
    ASSERT_EQ(raised.size(), 2u) << "the farm that stood, and a new one on the last free field";
    EXPECT_EQ(raised.at(21), 3);
    EXPECT_EQ(raised.rbegin()->second, 3);
    EXPECT_EQ(owned(4126), 0);
    // A bundle that has nothing left to do is still accepted. The whole map of slots and levels is
    // compared, so neither a third farm nor a fourth level could slip by.
    EXPECT_EQ(use("inventory/use_bundle_item", 4126, {{"buy", "true"}}), "");
    EXPECT_EQ(farms(), raised) << "a second charter finds nothing to change: two farms stand, at level 3";
}

/// A drill book adds four levels over the explorer training's ranks, the first rank's three and then the second's
/// first; a second book stops at the last rank's top, and no book is used while a research runs.
TEST_F(ItemUseRules, ALinearResearchBundleFillsItsRanksInTurn) {
    const auto level = [&](int research) { return records("research")[std::to_string(research)]["level"].integer(); };
    constexpr int kFireBolt = 1101;
    constexpr int kMend = 1102;
    // The running research is not one that the book raises. It still blocks the book, which shows
    // that the rule covers the research hall as a whole.
    server->change(1, [](Call& call) {
        call.player.set("research", "1001", {{"level", 1}, {"starts", kNow}, {"ends", kNow + 60}});
    });
    EXPECT_EQ(use("inventory/use_bundle_item", 4133), "bundleitem_cannot_use_message") << "while forestry runs";
    server->change(1, [](Call& call) { call.player.set("research", "1001", {{"starts", false}, {"ends", false}}); });

    ASSERT_EQ(use("inventory/use_bundle_item", 4133), "");
    EXPECT_EQ(level(kFireBolt), 3);
    EXPECT_EQ(level(kMend), 1);
    EXPECT_EQ(owned(4133), 0);
    // Four more levels are offered and two find room: the first rank is full at three, and the
    // second goes from one to three. The rest is lost and the book is still accepted.
    ASSERT_EQ(use("inventory/use_bundle_item", 4133, {{"buy", "true"}}), "");
    EXPECT_EQ(level(kFireBolt), 3);
    EXPECT_EQ(level(kMend), 3) << "six levels in all, not seven";
}

/// A scholar's primer adds two levels of forestry to those studied and sets Swift Study to its one level, never past a
/// research's top; no primer is used while a research runs.
TEST_F(ItemUseRules, AResearchBundleAddsAndSetsLevelsUpToTheTop) {
    const auto level = [&](int research) { return records("research")[std::to_string(research)]["level"].integer(); };
    // Being constexpr, this can be named inside the lambda below, which captures nothing.
    constexpr int kPrimer = 4480;
    constexpr int kForestry = 1001;
    constexpr int kSwiftStudy = 1005;
    server->change(1, [](Call& call) {
        call.player.set("EmpireInventory", std::to_string(kPrimer), {{"item_id", kPrimer}, {"item_count", 2}});
        call.player.set("research", "1001", {{"level", 1}, {"starts", kNow}, {"ends", kNow + 60}});
    });
    EXPECT_EQ(use("inventory/use_bundle_item", kPrimer), "bundleitem_cannot_use_message") << "while forestry runs";
    // Clears the times and leaves the level at 1. The count below depends on that: 1 + 2 = 3,
    // which is also forestry's top.
    server->change(1, [](Call& call) { call.player.set("research", "1001", {{"starts", false}, {"ends", false}}); });

    ASSERT_EQ(use("inventory/use_bundle_item", kPrimer), "");
    EXPECT_EQ(level(kForestry), 3);
    EXPECT_EQ(level(kSwiftStudy), 1);
    EXPECT_EQ(owned(kPrimer), 1);
    EXPECT_EQ(records("empirebonus")["1"]["instant_research_unlock"], 1) << "the granted levels give their benefits";
    // The second primer changes nothing, as both researches are at their top, and yet it is taken
    // from the bag.
    ASSERT_EQ(use("inventory/use_bundle_item", kPrimer), "");
    EXPECT_EQ(level(kForestry), 3) << "forestry has three levels";
    EXPECT_EQ(level(kSwiftStudy), 1);
    EXPECT_EQ(owned(kPrimer), 0);
}

TEST_F(ItemUseRules, ABatchGrantsItsBundlesOneAfterTheOther) {
    const auto batch = [&] { return records("EmpireBatchBundle")["4128"]; };
    const auto wall = [&] { return records("building")["1.2"]["level"].integer(); };
    const int wallBefore = wall();
    EXPECT_EQ(use("inventory/use_bundle_item", 4128), "");
    EXPECT_TRUE(batch().isPresent());
    EXPECT_FALSE(batch()["completed"].truthy());
    EXPECT_EQ(farms().size(), 1u) << "nothing granted yet";

    // Granting needs both a passed second and a request that lets the kingdom catch up. One second
    // brings one bundle: first the farms, then, a second later, the wall, which is when the batch
    // counts as completed.
    now += 1;
    call("city/noop");
    EXPECT_EQ(farms().size(), 2u);
    EXPECT_EQ(wall(), wallBefore);
    EXPECT_FALSE(batch()["completed"].truthy());
    now += 1;
    call("city/noop");
    EXPECT_EQ(wall(), wallBefore + 1);
    EXPECT_TRUE(batch()["completed"].truthy());
    EXPECT_EQ(batch()["last_action_timestamp"], now);

    // The finished batch stays on record until it is removed by request. A second removal finds no
    // record and is refused.
    EXPECT_EQ(call("batch_bundle/remove_batch_bundle", {{"batch_bundle_id", "4128"}})["error"].text(""), "");
    EXPECT_FALSE(batch().isPresent());
    EXPECT_EQ(call("batch_bundle/remove_batch_bundle", {{"batch_bundle_id", "4128"}})["error"].text(""),
              "store_invalid_item");
}

TEST_F(ItemUseRules, ABundleThatHoldsWhatNoBundleGrantsIsRefusedAndKept) {
    // The sheet that the server reads, changed in place as a faulty content file would have it.
    const auto itemRow = [&](int id) {
        // The row returned refers to the sheet's own data, which lets the cases below rewrite it.
        // An id that is not there gives an absent Value, which the assertion in the loop catches.
        for (const Value& row : content.sheet("FavorItem").items())
            if (row["id"] == id)
                return row;
        return Value();
    };
    struct Case {
        int item;
        Value contents;
        const char* what;
    };
    // Several cases put a good bundle beside the bad entry. They show that the contents are
    // checked as a whole before anything is granted: the farms are still as they began when the
    // loop is done.
    const Case cases[] = {
        {4126, {{"pi_food_10k", 1}}, "an item where a building bundle belongs"},
        {4126, {{"bundle_farms", 1}, {"no_such_bundle", 1}}, "one bundle that is not there"},
        {4126, Value::map(), "nothing at all"},
        {4128, {{"pi_bundle_farms", 1}, {"pi_gift_chest", 1}}, "a chest among the batch's bundles"},
        {4128, {{"pi_bundle_farms", 1}, {"pi_bundle_wall", 1}, {"no_such_item", 1}}, "an item that is not there"},
    };
    for (const Case& faulty : cases) {
        Value row = itemRow(faulty.item);
        ASSERT_TRUE(row.isPresent());
        const Value contents = row["contents"];
        // A deep copy keeps the sheet from sharing data with the table of cases. The old contents
        // were kept above and go back at the loop's end, as the next case and the last check need
        // the true row.
        row.set("contents", deepCopy(faulty.contents));
        const double before = owned(faulty.item);
        EXPECT_EQ(use("inventory/use_bundle_item", faulty.item), "bundleitem_cannot_use_message") << faulty.what;
        // The same fault is tried with buying allowed, and the count in the bag must not change
        // either way. A purchase followed by a refusal would leave one item too many.
        EXPECT_EQ(use("inventory/use_bundle_item", faulty.item, {{"buy", "true"}}), "bundleitem_cannot_use_message")
            << faulty.what;
        EXPECT_EQ(owned(faulty.item), before) << faulty.what;
        row.set("contents", contents);
    }
    EXPECT_FALSE(records("EmpireBatchBundle")["4128"].isPresent());
    EXPECT_EQ(farms(), (std::map<int, int>{{21, 1}}));
    EXPECT_EQ(use("inventory/use_bundle_item", 4101), "store_invalid_item") << "not a bundle";
    EXPECT_EQ(use("inventory/use_bundle_item", 4126), "") << "the sample's own contents";
}

TEST_F(ItemUseRules, AnExplorersKitGoesToTheHerosPack) {
    const auto carried = [&](const char* id) { return records("DungeonConsumable")[id]["count"].number(); };
    EXPECT_EQ(use("inventory/use_dungeon_consumable_treasure", 401), "store_invalid_item") << "a chest for the bag";
    EXPECT_EQ(owned(401), 1);
    EXPECT_EQ(use("inventory/use_dungeon_consumable_treasure", 4129), "");
    // The kit's contents go to a store of their own, apart from the bag. A further kit adds to
    // what is there: 2 + 2 = 4 of the first kind.
    EXPECT_EQ(carried("3703"), 2);
    EXPECT_EQ(carried("3704"), 1);
    EXPECT_EQ(owned(4129), 0);
    EXPECT_EQ(use("inventory/use_dungeon_consumable_treasure", 4129, {{"buy", "true"}}), "");
    EXPECT_EQ(carried("3703"), 4);
}

TEST_F(ItemUseRules, AKeepsakeBoxGoesToThePlayerWhomTheEventPairedWith) {
    EXPECT_FALSE(records("EmpireTarget")["1"].isPresent()) << "paired at login";
    call("login/login");
    const int partner = records("EmpireTarget")["1"]["target_user_id"].integer();
    ASSERT_GT(partner, 1) << "with the bot";
    // The partner's bag is read from the partner's own saved player, as the fixture's helper reads
    // player 1 alone.
    const auto theirs = [&](int itemId) {
        return server->savedPlayer(partner)["records"]["EmpireInventory"][std::to_string(itemId)]["item_count"]
            .number();
    };
    const double speedups = theirs(102);
    const auto give = [&](int itemId, const char* type) {
        return use("giftable_inventory/use_giftable_treasures_item", itemId, {{"total_count", "1"}, {"type", type}});
    };
    EXPECT_EQ(give(401, "1"), "store_invalid_item") << "a chest that is not for giving";
    EXPECT_EQ(give(4130, "2"), "store_invalid_item");
    EXPECT_EQ(use("inventory/use_treasures_item", 4130), "store_invalid_item") << "not to be opened for oneself";
    EXPECT_EQ(give(4130, "1"), "");
    EXPECT_EQ(owned(4130), 0);
    EXPECT_EQ(theirs(102), speedups + 2);
    EXPECT_EQ(owned(102), 5) << "the giver keeps its own";

    // Undoes the pairing by setting the partner to false. The box may be bought this time, so what
    // is missing is someone to receive it.
    server->change(1, [](Call& call) { call.player.set("EmpireTarget", "1", {{"target_user_id", false}}); });
    EXPECT_EQ(use("giftable_inventory/use_giftable_treasures_item", 4130, {{"buy", "true"}, {"type", "1"}}),
              "gift_target_required_popup_desc");
}

/// Where gifts go by the player's choice, a keepsake box goes to the member of the player's alliance who is named, and
/// to nobody else.
TEST_F(ItemUseRules, AKeepsakeBoxGoesToTheMemberChosenWhereGiftsGoByChoice) {
    call("login/login");
    const int bot = records("EmpireTarget")["1"]["target_user_id"].integer();
    ASSERT_GT(bot, 1);
    // Starts a second player on the same server. The fixture's own session is left alone, so every
    // request below still comes from player 1.
    const int friendId = server->startSession({})["session"]["user_id"].integer();
    ASSERT_GT(friendId, 1);
    const auto theirs = [&] {
        return server->savedPlayer(friendId)["records"]["EmpireInventory"]["102"]["item_count"].number();
    };
    const double speedups = theirs();
    const auto give = [&](int to) {
        return use("giftable_inventory/use_giftable_treasures_item", 4130,
                   {{"total_count", "1"}, {"recipient_user_id", to}});
    };
    EXPECT_EQ(give(friendId), "err_feature_not_enabled") << "the paired partner is the only way while the gate is off";
    // Switches the feature on by writing a time into its record, here the present one. Choosing a
    // recipient is now possible, and the refusals that follow are about who is chosen.
    server->change(
        1, [](Call& call) { call.player.set("GameFeatureCohort", "Global", {{"GiftingSystemV2Feature", call.now}}); });
    EXPECT_EQ(give(friendId), "gift_recipient_not_member") << "no alliance yet";
    ASSERT_EQ(call("alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})["error"].text(""), "");
    EXPECT_EQ(give(friendId), "gift_recipient_not_member") << "the friend is in none";
    EXPECT_EQ(give(bot), "gift_recipient_not_member") << "the paired bot is not a member";
    EXPECT_EQ(give(1), "gift_recipient_not_member") << "not to oneself";
    EXPECT_EQ(give(987654), "gift_recipient_not_member") << "no such player";
    EXPECT_EQ(owned(4130), 1);

    // The change runs as the friend, whose call joins the alliance of player 1. Nothing else
    // differs from the refused attempts, so membership is what lets the gift through.
    server->change(friendId, [](Call& call) { Alliances::joinAsMember(call, Alliances::allianceOf(call, 1)); });
    EXPECT_EQ(give(friendId), "");
    EXPECT_EQ(owned(4130), 0);
    EXPECT_EQ(theirs(), speedups + 2);
}

/// An item priced in two premium currencies costs both, the second kept by the empire; short of either, nothing is
/// bought and nothing is taken.
TEST_F(ItemUseRules, AnItemPricedInGoldAndCrownShardsCostsBoth) {
    // The item costs 40 shards and 900 gold, so one purchase leaves 10 of 50 and 100 of 1000. The
    // two balances live in different records, the empire's currency and the user.
    server->change(1, [](Call& call) {
        call.player.set("EmpireCurrency", "105", {{"balance", 50}});
        call.player.set("user", "1", {{"favor", 1000}});
    });
    const auto buy = [&] { return call("inventory/purchase_item", {{"item_id", "118"}, {"item_count", 1}})["error"]; };
    const auto shards = [&] { return records("EmpireCurrency")["105"]["balance"].number(); };
    const auto gold = [&] { return records("user")["1"]["favor"].number(); };
    EXPECT_EQ(buy().text(""), "");
    EXPECT_EQ(owned(118), 1);
    EXPECT_EQ(shards(), 10);
    EXPECT_EQ(gold(), 100);
    // Plenty of gold again, so the shards alone are short. The gold must stay at 5000, which shows
    // that both prices are checked before either is taken.
    server->change(1, [](Call& call) { call.player.set("user", "1", {{"favor", 5000}}); });
    EXPECT_EQ(buy().text(""), "not_enough_resources") << "ten shards of forty";
    EXPECT_EQ(owned(118), 1);
    EXPECT_EQ(shards(), 10);
    EXPECT_EQ(gold(), 5000) << "the gold is not taken either";
}

/// A team event's token joins a team of the kind it names, once, while its own event runs; the city's tile then
/// carries the team and the event for the map to draw.
TEST_F(ItemUseRules, ATeamTokenJoinsATeamOfItsKindOnceWhileItsEventRuns) {
    call("login/login");
    constexpr int kToken = 412;
    server->change(1, [](Call& call) { giveItems(call, "pi_team_token_order", 2); });
    const auto join = [&](int team) { return use("inventory/use_team_event_token", kToken, {{"team_id", team}}); };
    // The running team event is a field of the empire, set directly here. The token fits event 1,
    // so with none and with event 2 it is refused, and each refusal leaves both tokens in the bag.
    const auto runEvent = [&](int type) {
        server->change(1, [type](Call& call) { call.player.set("empire", "1", {{"team_event_type_id", type}}); });
    };
    EXPECT_EQ(join(1), "team_event_not_running") << "no team event";
    runEvent(2);
    EXPECT_EQ(join(1), "team_event_not_running") << "the token is the Crusade's";
    runEvent(1);
    EXPECT_EQ(join(99), "team_not_for_token") << "no such team";
    EXPECT_EQ(use("inventory/use_team_event_token", 4101, {{"team_id", 1}}), "store_invalid_item") << "not a token";
    EXPECT_EQ(owned(kToken), 2);

    EXPECT_EQ(join(2), "");
    EXPECT_EQ(owned(kToken), 1);
    // Team 1 is open to this token and a token is left, so the refusal comes from the membership
    // in team 2. The second token is kept.
    EXPECT_EQ(join(1), "team_already_joined") << "one team an event";
    EXPECT_EQ(owned(kToken), 1);

    const Value map = records("city")["1"]["map"];
    // The map is asked for by chunk, as a list of province and chunk sent as JSON text. One chunk
    // is enough, the one that holds the city.
    const Value chunks = Value::list({Value{{"p", map["province_id"]}, {"c", map["chunk_id"]}}});
    const Value answer = call("map/get_overlay_info", {{"chunks", json::encode(chunks)}})["data"];
    // Stays absent unless a tile with the city's number turns up in the answer. The assertion
    // after the loop then fails clearly, before any field is read from a tile that was not found.
    Value city;
    for (const Value chunk : answer["chunks"].items())
        for (const Value tile : chunk["tiles"].items())
            if (tile["tile_id"] == map["tile_id"])
                city = tile;
    ASSERT_TRUE(city.isPresent());
    EXPECT_EQ(city["team_icon"].integer(), 2);
    EXPECT_EQ(city["event_id"].integer(), 1);
}

/// Each kind of the sample answers its first use from a new player's bag and takes the item; the tests above go into
/// what each does, and into the donation reset, which needs an alliance first.
TEST_F(ItemUseRules, EveryKindOfTheSampleTakesItsItem) {
    // One row for each use. An empty "before" means that a new player can use the item at once;
    // the others need a state without which the server would refuse.
    struct Kind {
        const char* action;
        int item;
        Value params;
        std::function<void(Call&)> before;
    };
    const auto tired = [](Call& call) {
        call.player.set("hero", "1", {{"energy_x_3600", 0}, {"energy_updated_ts", kNow}});
    };
    const auto spentAttacks = [](Call& call) {
        call.player.set("UserAttackDataLimit", "solo_limit_elite", {{"attacks_remaining", 0}});
    };
    // The beast stays once it is made. The row for beast skill points comes after the one that
    // calls this and depends on it, so the order of those two rows matters.
    const auto aBeast = [](Call& call) {
        call.player.set("beast_unit", "1.1", {{"beast_id", 1}, {"level", 1}, {"is_in_city", true}});
    };
    const Kind kinds[] = {
        {"inventory/use_hero_energy", 4101, Value::map(), tired},
        {"hero_inventory/use_hero_level_item", 4102, Value::map(), {}},
        {"inventory/use_skill_point_item", 4103, Value::map(), {}},
        {"inventory/use_vip_points", 4104, Value::map(), {}},
        {"inventory/use_vip_subscription", 4105, Value::map(), {}},
        {"teleport_inventory/use_random_teleport", 4106, Value::map(), {}},
        {"inventory/use_prize_cave_item", 4107, Value::map(), {}},
        {"craft_inventory/use_equipment_bag_item", 4108, Value::map(), {}},
        {"inventory/use_quest_refresh_item", 4109, Value::map(), {}},
        {"inventory/use_bookmark", 4111, Value::map(), {}},
        {"craft_inventory/use_extra_craft_slot_item", 4112, Value::map(), {}},
        {"attackdatalimitinventory/use_attack_data_limit_refill", 4113, Value::map(), spentAttacks},
        {"craft_inventory/use_crafteditems_item", 4114, Value::map(), {}},
        {"beast_inventory/use_beast_level_item", 4115, Value::map(), aBeast},
        {"beast_inventory/use_beast_skill_point_item", 4116, Value::map(), {}},
        {"inventory/unlock_avatar", 4120, Value::map(), {}},
        {"inventory/unlock_adornment", 4121, Value::map(), {}},
        {"inventory/use_bundle_item", 4126, Value::map(), {}},
        {"inventory/use_bundle_item", 4128, Value::map(), {}},
        {"inventory/use_dungeon_consumable_treasure", 4129, Value::map(), {}},
        {"giftable_inventory/use_giftable_treasures_item", 4130, {{"type", "1"}}, {}},
    };
    // Quests must exist before the refresh item can replace them, and the login pairs the player
    // with the partner who receives the keepsake box. All rows share one server, so both are done
    // once.
    call("timed_quest/check_quest_gen");
    call("login/login");
    for (const Kind& kind : kinds) {
        if (kind.before)
            server->change(1, kind.before);
        const double before = owned(kind.item);
        // No row offers to buy, so the item must be in the bag beforehand. The count is compared
        // with one less than before, as some stacks hold several.
        ASSERT_GT(before, 0) << kind.action;
        // The session and the item's id are written into the params that are sent. The copy keeps
        // them out of the table's row.
        EXPECT_EQ(use(kind.action, kind.item, deepCopy(kind.params)), "") << kind.action;
        EXPECT_EQ(owned(kind.item), before - 1) << kind.action;
    }
}

/// A stack of an expiring item lasts its lifetime from when it was had, whatever it still holds: it is used up to then,
/// and then the kingdom takes it away; the next one received starts a new lifetime.
TEST_F(ItemUseRules, AnExpiringStackIsUsedUntilItsEndAndThenTakenAway) {
    call("login/login");
    constexpr int kBasket = 204;
    // Three days in seconds, 259200.
    constexpr double kLifetime = 3 * 24 * 3600;
    const auto ends = [&] { return records("EmpireInventory")[std::to_string(kBasket)]["expire_ts"].number(); };
    const auto useBasket = [&] { return use("inventory/use_resource_item_validate_bonus", kBasket); };
    const auto give = [&](double count) {
        server->change(1, [count](Call& call) { giveItems(call, "pi_festival_food_basket", count); });
    };
    ASSERT_EQ(owned(kBasket), 1) << "a new player's gift";
    const double gift = ends();
    EXPECT_GT(gift, 0);
    EXPECT_LE(gift, now + kLifetime);
    // Ten seconds before the end the stack is still good. What is added now joins it and will
    // spoil with it, as the end belongs to the stack and not to each basket.
    now = gift - 10;
    give(1);
    EXPECT_EQ(owned(kBasket), 2);
    EXPECT_EQ(ends(), gift) << "more of a running stack keeps its end";
    EXPECT_EQ(useBasket(), "");
    EXPECT_EQ(owned(kBasket), 1);
    // Exactly at the end, not after it: the last usable moment lies before that time. One basket
    // was still there, so the error comes from its spoiling.
    now = gift;
    EXPECT_EQ(useBasket(), "userinventorycontroller_not_enough_items") << "from its end on";
    EXPECT_FALSE(records("EmpireInventory")[std::to_string(kBasket)].isPresent()) << "the kingdom takes it away";
    // The old record is gone, so this begins a new stack with one basket, whose end is counted
    // from the present clock.
    give(1);
    EXPECT_EQ(owned(kBasket), 1) << "the spoilt one is gone, not added to";
    EXPECT_EQ(ends(), now + kLifetime);
    EXPECT_EQ(useBasket(), "");
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kBasket)].isPresent(), false);
    // An item that never expires keeps its count whatever the clock says.
    const double food = owned(202);
    now += 10 * kLifetime;
    // The count is taken through the rules' own function, inside a call made thirty days later,
    // and not from the saved record alone. It shows what a rule would find in the bag at that
    // time.
    server->change(1, [food](Call& call) { EXPECT_EQ(itemCount(call, "pi_food_10k"), food); });
}

} // namespace

} // namespace veldrane::sandbox
