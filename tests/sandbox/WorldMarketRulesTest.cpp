/*
 * Plays a hero's visits to a market against a real GameServer, from the march out through the
 * fight and the purchases to the way home. Time stands still until a test moves `now`, and a march
 * goes on only when a call follows, so each goTo() needs an endOfLeg() before its outcome can be
 * checked. Buying works only between the hero's entry and its recall or the event's end. Outcomes
 * are read in two places: the messages a call returns, and the player's saved records, which the
 * helpers fetch anew each time.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/HeroRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace veldrane::sandbox {
namespace {

// The item that buy() asks for; as text, the same number is its key in the catalog, the stock and
// the player's inventory.
constexpr int kSpeedup = 103;

/// The black market of the home province, with one client and the clock in the test's hand.
class WorldMarketRulesTest : public testing::Test {
protected:
    // The clock is handed over before the session starts, so the player's first records already
    // carry the test's time. The lambda reads the member itself, which is why assigning `now` is
    // enough to move the server on.
    WorldMarketRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    // The first message returned is the answer to the action; events follow it in the same list.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    // Gives the data of the first event of that name, or an empty Value if none came with this
    // reply.
    static Value heard(const Value& messages, std::string_view name) {
        for (const Value message : messages.items())
            if (message["type"] == "event" && message["content"]["name"] == name)
                return message["content"]["data"];
        return {};
    }

    // Gives the first tile with that overlay, or an empty Value; the tests use 7 for a market and
    // 3 for a creature.
    Value tileIn(int province, int overlay) {
        for (const Value& chunk : dataOf(call("map/get_province_info", {{"province_id", province}}))["chunks"].items())
            for (const Value& tile : chunk["tiles"].items())
                if (tile["overlay"].integer() == overlay)
                    return tile;
        return {};
    }
    static std::string keyOf(const Value& tile) {
        return tile["province_id"].text() + "." + tile["chunk_id"].text() + "." + tile["tile_id"].text();
    }
    // Without full energy the hero strikes one blow; with it, it goes on striking. The flag
    // travels as text, not as a boolean.
    Value goTo(const Value& tile, bool fullEnergy) {
        return call("march/go_to_market", {{"tile_key", keyOf(tile)}, {"full_energy", fullEnergy ? "true" : "false"}});
    }
    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }
    // Its entry_state reads 1 while the hero is on its way, 3 while it is inside and 0 once it has
    // turned home.
    Value entry() { return records("EmpireMarketData")["1.1"]; }
    Value march() {
        for (const auto& [key, army] : records("army").fields())
            if (army["type"] == "hero_market")
                return army;
        return {};
    }
    /// To the end of the march's leg, and a call that moves it on.
    Value endOfLeg() {
        // One second past the leg's end makes it surely over, and the max keeps the clock from
        // running backwards when that time has already gone by.
        now = std::max(now, march()["dest_time"].number() + 1);
        return call("market/sync");
    }
    // The expected price is for one piece: four at 60 cost 240. If it differs from the current
    // price, the answer is a result of "price_changed" with the new prices, not an error.
    Value buy(double count, double price) {
        return call("market/purchase_item", {{"province_id", 1},
                                             {"market_id", 1},
                                             {"item_id", kSpeedup},
                                             {"item_uid", "pi_speedup_15m"},
                                             {"item_count", count},
                                             {"expected_price", price}});
    }
    double owned(int item) { return records("EmpireInventory")[std::to_string(item)]["item_count"].number(); }
    double credit() { return records("EmpireMarket")["1"]["credit"].number(); }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Declared after the clock, the directory, the content and the rules, so it is destroyed
    // before them.
    std::optional<GameServer> server;
    std::string session;
};

/// One blow leaves the guardian standing and the hero comes home; all the hero's energy fells it and takes the hero
/// in, where prices rise as the stock runs low and credits run out, until the hero is called home.
TEST_F(WorldMarketRulesTest, TheHeroFellsTheGuardianBuysAsPricesRiseAndLeaves) {
    const Value market = tileIn(1, 7);
    ASSERT_TRUE(market.isPresent()) << "each province has its market";
    EXPECT_EQ(market["market_model_id"].integer(), 1);
    EXPECT_EQ(market["market_state"].integer(), 2);
    EXPECT_EQ(records("gameevents")["2"]["event_type"].integer(), 9) << "the market event runs";
    EXPECT_EQ(errorOf(buy(1, 60)), "market_hero_occupy_tip");

    ASSERT_EQ(errorOf(goTo(market, false)), "");
    EXPECT_EQ(entry()["entry_state"].integer(), 1);
    EXPECT_EQ(errorOf(goTo(market, false)), "marchcontroller_hero_unavailable");
    endOfLeg();
    // A blow of 151.5 leaves 448.5 of the guardian's 600.
    EXPECT_DOUBLE_EQ(entry()["health"].number(), 600 - 150 * 1.01) << "the first level's attack, and its troop attack";
    EXPECT_EQ(records("hero")["1"]["experience"].number(), 100) << "the guardian's experience for the one blow";
    EXPECT_EQ(entry()["entry_state"].integer(), 0);
    EXPECT_EQ(march()["state"], "returning");
    // The way home is a leg of its own, and the march's record lasts until it ends.
    endOfLeg();
    ASSERT_FALSE(march().isPresent());

    ASSERT_EQ(errorOf(goTo(market, true)), "");
    // The reply is kept because the catalog, stock and occupancy events come with the very call
    // that brings the hero in.
    const Value arrival = endOfLeg();
    EXPECT_EQ(entry()["health"].number(), 0);
    EXPECT_EQ(entry()["entry_state"].integer(), 3);
    EXPECT_EQ(entry()["army_id"], march()["army_id"]);
    EXPECT_EQ(march()["state"], "busy");
    const Value catalog = heard(arrival, "EVENT_MARKET_CATALOG_UPDATE")["catalog"][std::to_string(kSpeedup)];
    EXPECT_EQ(catalog["price"].number(), 60);
    EXPECT_EQ(catalog["currency_type"], "cur_credit");
    EXPECT_EQ(heard(arrival, "EVENT_MARKET_INVENTORY_UPDATE")["inventory"][std::to_string(kSpeedup)]["remaining_count"]
                  .number(),
              10);
    EXPECT_EQ(heard(arrival, "EVENT_MARKET_GENERAL_UPDATE")["market"]["occupancy"].integer(), 1);

    // Taken before the mismatched offer of 50, so the checks below also prove that this offer
    // bought nothing and cost nothing.
    const double before = owned(kSpeedup);
    const Value moved = dataOf(buy(1, 50));
    EXPECT_EQ(moved["result"], "price_changed");
    EXPECT_EQ(moved["prices"]["cur_credit"].number(), 60);
    const Value bought = buy(1, 60);
    EXPECT_EQ(dataOf(bought)["result"], "success");
    EXPECT_EQ(heard(bought, "EVENT_MARKET_INVENTORY_ITEM_UPDATE")["inventory_item"]["remaining_count"].number(), 9);
    EXPECT_EQ(owned(kSpeedup), before + 1);
    EXPECT_EQ(credit(), 240);
    // Half of the stock sold, the price rises by half, beyond what the credits left pay for.
    EXPECT_EQ(dataOf(buy(4, 60))["result"], "success");
    // All four go at the price from before the sale, 4 * 60 = 240, and the stock falls from 9 to
    // 5.
    EXPECT_EQ(credit(), 0);
    // The price is compared before the credits: with none left, an offer of 60 still learns of the
    // 90.
    EXPECT_EQ(dataOf(buy(1, 60))["prices"]["cur_credit"].number(), 90);
    EXPECT_EQ(errorOf(buy(1, 90)), "not_enough_resources");
    // Six are asked of the five left, and the stock is checked before the credits, which are
    // lacking too.
    EXPECT_EQ(errorOf(buy(6, 90)), "market_sold_out");
    const Value history = dataOf(call("market/get_purchase_history"))["history"];
    // Only the two successful purchases are listed, the latest first, so the single piece comes
    // second.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.at(1)["item_count"].number(), 1);

    EXPECT_EQ(errorOf(call("march/recall", {{"army_id", "1." + march()["army_id"].text()}, {"tile_key", "1.1.1"}})),
              "marchcontroller_could_not_recall")
        << "the market's march is called home from the market's tile";
    EXPECT_EQ(
        errorOf(call("march/recall", {{"army_id", "1." + march()["army_id"].text()}, {"tile_key", keyOf(market)}})),
        "");
    EXPECT_EQ(march()["state"], "returning");
    EXPECT_EQ(entry()["entry_state"].integer(), 0);
    EXPECT_FALSE(entry()["army_id"].isPresent());
    // The same offer failed for lack of credits while the hero was inside; now its absence is
    // noticed first.
    EXPECT_EQ(errorOf(buy(1, 90)), "market_hero_occupy_tip");
}

/// The hero strikes the guardian with the attack of the gear it wears: here a blade whose enchantment doubles it.
TEST_F(WorldMarketRulesTest, TheHeroStrikesTheGuardianWithTheAttackOfItsGear) {
    const Value market = tileIn(1, 7);
    ASSERT_TRUE(market.isPresent());
    double attack = 0;
    server->change(1, [&](Call& change) {
        change.player.set("craftitem", "1",
                          {{"item_id", 4},
                           {"craft_type", 0},
                           {"quality", 6},
                           {"equip_hero", 1},
                           {"equip_slot", 4},
                           {"enchanted_level_benefits", Value{{"troop_attack", 1.0}}}});
        // Read after the blade is stored, so the bonus includes it.
        attack = forceBonus(change, "troop_attack", 1);
    });
    // The blade alone gives 1.0; more than that shows it adds to what the hero already had.
    ASSERT_GT(attack, 1);
    ASSERT_EQ(errorOf(goTo(market, false)), "");
    endOfLeg();
    EXPECT_NEAR(entry()["health"].number(), 600 - 150 * (1 + attack), 1e-9) << "one blow, where it took 150 bare";
}

TEST_F(WorldMarketRulesTest, OnlyAMarketOfTheCitysProvinceIsMarchedTo) {
    EXPECT_EQ(errorOf(goTo(tileIn(1, 3), false)), "marchcontroller_invalid_target") << "a creature is no market";
    EXPECT_EQ(errorOf(goTo(tileIn(2, 7), false)), "market_not_on_home_province");
    EXPECT_FALSE(march().isPresent());
}

/// A hero still inside when the event ends comes home, and the guardian stands again for the next event.
TEST_F(WorldMarketRulesTest, TheEventsEndSendsTheHeroHomeAndTheGuardianStandsAgain) {
    const Value market = tileIn(1, 7);
    ASSERT_EQ(errorOf(goTo(market, true)), "");
    endOfLeg();
    ASSERT_EQ(entry()["entry_state"].integer(), 3);
    ASSERT_EQ(dataOf(buy(2, 60))["result"], "success");
    // Nobody recalls the hero here: the march of a hero inside ends with the event, so this moves
    // the clock just past that end.
    endOfLeg();
    EXPECT_EQ(entry()["entry_state"].integer(), 0);
    EXPECT_EQ(march()["state"], "returning");
    EXPECT_GT(records("gameevents")["2"]["start_time"].number(), now - 5) << "the next event has opened";
    endOfLeg();
    // The blows that felled the first guardian raised the hero a level, and it strikes by its new level.
    EXPECT_GE(records("hero")["1"]["level"].integer(), 2);
    double blow = 0;
    // Worked out before the hero sets out, since the blow itself earns experience and could change
    // the figures.
    server->change(
        1, [&](Call& change) { blow = heroCreatureAttack(change, 1) * (1 + forceBonus(change, "troop_attack", 1)); });
    ASSERT_EQ(errorOf(goTo(market, false)), "");
    endOfLeg();
    // The felled guardian's health was 0, so this result needs a full 600 to start from.
    EXPECT_DOUBLE_EQ(entry()["health"].number(), 600 - blow) << "a fresh guardian";
}

} // namespace
} // namespace veldrane::sandbox
