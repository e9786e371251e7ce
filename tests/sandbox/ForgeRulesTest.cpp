/*
 * Checks swapping craft materials with a token and forging a core together with pieces, against an
 * in-process GameServer. The fixture stocks the player by writing records directly, the tests send
 * the actions, and the saved records then show what was taken and given. Refused requests are sent
 * first and must leave the stock as it was, so that the accepted ones start from known counts.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

// Item numbers of the sample content. The fang 103 and the scale 113 share a quality and can be
// swapped for each other; the fang 104 has another quality.
constexpr int kSwapToken = 4198;
constexpr int kFang3 = 103;
constexpr int kFang4 = 104;
constexpr int kScale3 = 113;
constexpr int kTide3 = 13;

/// The sample content, with a player who holds two swap tokens, two fangs of the third quality and a tide core.
class ForgeRules : public testing::Test {
protected:
    ForgeRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // A fixed time is enough, as no test here waits for anything to end.
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
        // Tokens are kept in EmpireInventory, while pieces and cores share EmpireCraftResource.
        // That is why stock and tokens below read different records.
        server->change(1, [](Call& call) {
            call.player.set("EmpireInventory", std::to_string(kSwapToken),
                            {{"item_id", kSwapToken}, {"item_count", 2}});
            call.player.set("EmpireCraftResource", std::to_string(kFang3), {{"item_id", kFang3}, {"item_count", 2}});
            call.player.set("EmpireCraftResource", std::to_string(kTide3), {{"item_id", kTide3}, {"item_count", 1}});
        });
    }

    // Gives one of the first item for one of the second and returns the error, or "" when the swap
    // went through.
    std::string swap(const char* kind, int given, int taken) {
        return server
            ->call("craft_inventory/use_craft_swap", {{"_session", session},
                                                      {"item_id", std::to_string(kSwapToken)},
                                                      {"buy", "false"},
                                                      {"ingredient_type", kind},
                                                      {"locked_id", std::to_string(given)},
                                                      {"to_lock_id", std::to_string(taken)}})
            .at(0)["content"]["error"]
            .text("");
    }
    Value records(const std::string& kind) { return server->savedPlayer(1)["records"][kind]; }
    // An item that the player never held has no record and counts as 0.
    double stock(int id) { return records("EmpireCraftResource")[std::to_string(id)]["item_count"].number(); }
    double tokens() { return records("EmpireInventory")[std::to_string(kSwapToken)]["item_count"].number(); }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ForgeRules, ASwapTokenTurnsAHeldPieceIntoAnotherOfTheSameQualityAndRefusesAnythingElseForNothing) {
    struct Case {
        const char* kind;
        int given;
        int taken;
        const char* error;
    };
    // In turn: a piece for itself, a piece of another quality, a piece not held, an unknown kind,
    // piece numbers sent as cores, and a core for itself. Since a refusal changes nothing, no case
    // depends on the ones before it.
    for (const Case& each :
         {Case{"piece", kFang3, kFang3, "craft_swap_same"}, Case{"piece", kFang3, kFang4, "craft_swap_other_quality"},
          Case{"piece", kScale3, kFang3, "craft_not_enough_materials"},
          Case{"gem", kFang3, kScale3, "craft_invalid_category"}, Case{"core", kFang3, kScale3, "error_request_failed"},
          Case{"core", kTide3, kTide3, "craft_swap_same"}}) {
        EXPECT_EQ(swap(each.kind, each.given, each.taken), each.error)
            << each.kind << " " << each.given << " to " << each.taken;
    }
    // Checked after all the refusals together, so a single one that took a token or a piece would
    // show here.
    EXPECT_EQ(tokens(), 2);
    EXPECT_EQ(stock(kFang3), 2);
    EXPECT_EQ(stock(kScale3), 0);

    // One for one: tokens go from 2 to 1, fangs from 2 to 1 and scales from 0 to 1.
    EXPECT_EQ(swap("piece", kFang3, kScale3), "");
    EXPECT_EQ(tokens(), 1);
    EXPECT_EQ(stock(kFang3), 1);
    EXPECT_EQ(stock(kScale3), 1);

    // The last token goes with the next swap; after that the player has none to give.
    EXPECT_EQ(swap("piece", kScale3, kFang3), "");
    EXPECT_EQ(stock(kFang3), 2);
    EXPECT_EQ(stock(kScale3), 0);
    // The player still holds two fangs, so only the missing token can be the reason.
    EXPECT_EQ(swap("piece", kFang3, kScale3), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(tokens(), 0);
    EXPECT_EQ(stock(kFang3), 2);
}

/// The frost set keeps the rime piece out: a forge of the frost core with a rime is refused and takes nothing, and the
/// same core with a tusk is forged by its hidden recipe.
TEST_F(ForgeRules, ACoreOfASetRefusesAPieceThatTheSetKeepsOutAndTakesOneItAllows) {
    constexpr int kFrost = 36;
    constexpr int kTusk = 126;
    constexpr int kRime = 136;
    server->change(1, [&](Call& call) {
        for (const int id : {kFrost, kTusk, kRime})
            call.player.set("EmpireCraftResource", std::to_string(id), {{"item_id", id}, {"item_count", 1}});
    });
    // The pieces travel as the text of a JSON array, even when there is just one.
    const auto forge = [&](const std::string& pieces) {
        return server
            ->call("craft/craft_core", {{"_session", session}, {"core_id", std::to_string(kFrost)}, {"pieces", pieces}})
            .at(0)["content"]["error"]
            .text("");
    };
    EXPECT_EQ(forge("[136]"), "craft_piece_excluded");
    EXPECT_EQ(forge("[126, 136]"), "craft_piece_excluded") << "one piece kept out is enough";
    for (const int id : {kFrost, kTusk, kRime})
        EXPECT_EQ(stock(id), 1) << id;
    // Holds both when there is no such table and when it is empty: no forging has begun.
    EXPECT_FALSE(records("citycrafting").isTable() && !records("citycrafting").empty());

    EXPECT_EQ(forge("[126]"), "");
    EXPECT_EQ(stock(kFrost), 0);
    EXPECT_EQ(stock(kTusk), 0);
    EXPECT_EQ(stock(kRime), 1);
    bool forging = false;
    // Searches all items, because the test does not know under which key the new one is stored.
    for (const auto& [slot, item] : records("craftitem").fields())
        forging = forging || (item["item_id"].integer() == kFrost && item["hidden_recipe_id"].integer() == 3);
    EXPECT_TRUE(forging) << "by the tusk's hidden recipe";
}

} // namespace
} // namespace veldrane::sandbox
