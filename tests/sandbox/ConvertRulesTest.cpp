/*
 * Exercises the oracle's conversion of materials into boosts, gems and gear, together with the
 * refusals that leave the materials alone. Stocks are written straight into player 1's records
 * with server->change, the conversion itself goes through the client's request, and the result is
 * read back from the saved records. The constructor has the temple granted before a test starts.
 * The clock stands still except where a test lets a boost run out.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kIron1 = 1;
constexpr int kStarshard1 = 19;
constexpr int kRuby1 = 201;
constexpr int kSapphire2 = 212;
constexpr int kMasonsZealBuff = 2;

/// The oracle's store of the sample, in a new player's city, whose oracle temple stands at its first level.
class ConvertRules : public testing::Test {
protected:
    ConvertRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
        // The temple is the city's from the start, granted on the client's first look at its plot.
        call("city/grant_building_from_slot", {{"slot_id", "3"}});
    }

    // Returns just the content of the first message, which holds the "error" and the "data"; later
    // messages are dropped.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    std::string convert(const std::string& recipe) {
        return call("craft/convert_item", {{"recipe_uid", recipe}})["error"].text("");
    }
    Value records(const std::string& kind) { return server->savedPlayer(1)["records"][kind]; }
    double stock(int id) { return records("EmpireCraftResource")[std::to_string(id)]["item_count"].number(); }
    // Sets the count outright instead of adding to it, and needs no client request or session.
    void setStock(int id, double count) {
        server->change(1, [=](Call& call) {
            call.player.set("EmpireCraftResource", std::to_string(id), {{"item_id", id}, {"item_count", count}});
        });
    }
    // A boost counts only while its end lies after `now`, so a record that has run out but is
    // still stored does not count.
    bool buffRuns(int buffId) {
        for (const auto& [key, buff] : records("citybuff").fields()) {
            if (buff["buff_id"].integer() == buffId && buff["end_time"].number() > now)
                return true;
        }
        return false;
    }

    double now = 1'800'000'000;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ConvertRules, ABoostRecipeTakesItsMaterialsAndStartsItsBoostWhichThenHoldsTheRecipeBack) {
    // Each conversion takes two iron, so 4 is enough for exactly two of them: 2 are left after the
    // first and 0 after the second.
    setStock(kIron1, 4);
    setStock(kRuby1, 3);
    EXPECT_EQ(call("craft/get_all_ingredients")["data"]["gem"]["list"][std::to_string(kRuby1)], 3);

    ASSERT_EQ(convert("oracle_masons_zeal"), "");
    EXPECT_EQ(stock(kIron1), 2);
    EXPECT_TRUE(buffRuns(kMasonsZealBuff));

    // While the boost runs the recipe is refused, and nothing is taken for it.
    EXPECT_EQ(convert("oracle_masons_zeal"), "item_convert_buff_active");
    EXPECT_EQ(stock(kIron1), 2);

    // One second past eight hours; by then the boost is over and the recipe is accepted again.
    now += 8 * 3600 + 1;
    EXPECT_EQ(convert("oracle_masons_zeal"), "");
    EXPECT_EQ(stock(kIron1), 0);
}

TEST_F(ConvertRules, ARecipeIsRefusedForWhatTheCityLacksAndAGemRewardGoesIntoTheStock) {
    struct Case {
        const char* recipe;
        int starshards;
        const char* error;
    };
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "232", {{"item_id", 232}, {"item_count", 4}}); });
    for (const Case& each :
         {Case{"oracle_masons_fervour", 8, "item_convert_requirements"},
          Case{"oracle_sapphire", 1, "item_convert_not_enough"},
          Case{"oracle_no_such_offer", 8, "item_convert_recipe_not_found"}, Case{"oracle_sapphire", 3, ""}}) {
        // The starshards are set anew for each case, so the cases do not lean on each other there.
        // The sapphire takes two: 1 is refused, and 3 leaves 1. The ore packs are set once, before
        // the loop, and go from 4 to 1.
        setStock(kStarshard1, each.starshards);
        EXPECT_EQ(convert(each.recipe), each.error) << each.recipe << " with " << each.starshards;
    }
    EXPECT_EQ(stock(kStarshard1), 1);
    EXPECT_EQ(stock(kSapphire2), 1);
    EXPECT_EQ(records("EmpireInventory")["232"]["item_count"], 1) << "the ore packs that the sapphire takes too";
    EXPECT_EQ(call("craft/get_all_ingredients")["data"]["gem"]["list"][std::to_string(kSapphire2)], 1);
}

/// A gear recipe's reward is a piece made at the reward's quality in a free gear slot; with every slot taken the
/// recipe is refused and its sigil kept.
TEST_F(ConvertRules, AGearRewardIsForgedIntoAFreeGearSlot) {
    constexpr int kStormSigil = 3306;
    const auto setSigils = [&](double count) {
        server->change(1, [=](Call& call) {
            call.player.set("EmpireInventory", std::to_string(kStormSigil),
                            {{"item_id", kStormSigil}, {"item_count", count}});
        });
    };
    const auto sigils = [&] { return records("EmpireInventory")[std::to_string(kStormSigil)]["item_count"].number(); };
    setSigils(1);
    ASSERT_EQ(convert("oracle_storm_helm"), "");
    EXPECT_EQ(sigils(), 0);
    // A new player's gear slots are empty, so the helm lands in slot 1.
    const Value helm = records("craftitem")["1"];
    EXPECT_EQ(helm["item_id"], 1);
    EXPECT_EQ(helm["quality"], 2);
    EXPECT_EQ(helm["equip_hero"], 0);

    const double slots = records("empire")["1"]["craft_slots"].number();
    ASSERT_GT(slots, 1);
    // The helm holds slot 1, so filling slot 2 up to the empire's slot count leaves none free.
    server->change(1, [=](Call& call) {
        for (int slot = 2; slot <= static_cast<int>(slots); ++slot)
            call.player.set("craftitem", std::to_string(slot), {{"slot_id", slot}, {"item_id", 2}, {"quality", 1}});
    });
    // The first helm used up the sigil, so one is given again; the refusal is then about the
    // slots, and the sigil must still be there.
    setSigils(1);
    EXPECT_EQ(convert("oracle_storm_helm"), "craft_no_free_slot");
    EXPECT_EQ(sigils(), 1);
}

} // namespace
} // namespace veldrane::sandbox
