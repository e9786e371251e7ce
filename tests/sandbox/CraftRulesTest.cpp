/*
 * Checks how much essence comes back when a crafted item is broken up. The constructor copies the
 * sample content into a temporary folder, replaces the core and piece sheets with small ones whose
 * bases are known, and only then builds the content server and the game server on it. Each case
 * writes an item into a gear slot, sends the client's request, and compares the essence in the
 * answer with the gain in the inventory.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace veldrane::sandbox {
namespace {

/// The sample content with two cores, one with a disenchant base and one without, and two pieces that carry one.
class CraftRules : public testing::Test {
protected:
    CraftRules() {
        std::filesystem::copy(platform::findInstallDirectory() + "/content/game", folder.path(),
                              std::filesystem::copy_options::recursive);
        // Opening the stream empties the copied sheet before the new text goes in. The stream is a
        // temporary that closes at the end of its statement, so the sheet is written out before
        // the content server is built.
        std::ofstream(folder.path() + "/sheets/CraftCore.json")
            << R"([{"id": 11, "uid": "core_based", "quality": 1, "type": "weapon", "disenchant_base": 100},
                   {"id": 12, "uid": "core_bare", "quality": 1, "type": "weapon"}])";
        std::ofstream(folder.path() + "/sheets/CraftPiece.json")
            << R"([{"id": 101, "uid": "piece_ten", "type": "fang", "quality": 1, "disenchant_base": 10},
                   {"id": 102, "uid": "piece_five", "type": "scale", "quality": 1, "disenchant_base": 5},
                   {"id": 103, "uid": "piece_plain", "type": "claw", "quality": 1}])";
        content.emplace(folder.path());
        server.emplace(state.path(), *content, rules, "wss://127.0.0.1/realtime");
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    double essence() { return server->savedPlayer(1)["records"]["EmpireInventory"]["3301"]["item_count"].number(); }

    TemporaryDirectory folder;
    TemporaryDirectory state;
    // Optional, because the folder must hold the copied and replaced sheets before the content
    // server is built from it.
    std::optional<ContentServer> content;
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(CraftRules, DisenchantingACoreReturnsItsBasePlusThatOfEachOfItsPieces) {
    struct Case {
        const char* slot;
        Value item;
        double returned;
    };
    const Case cases[] = {
        // Six pieces: 100 + 10 * 4 + 5 + nothing for the piece without a base.
        {"1",
         {{"item_id", 11},
          {"craft_type", 1},
          {"quality", 1},
          {"piece1_id", 101},
          {"piece2_id", 101},
          {"piece3_id", 101},
          {"piece4_id", 101},
          {"piece5_id", 102},
          {"piece6_id", 103}},
         145},
        // A piece that names no definition adds nothing; an empty slot is skipped.
        {"2", {{"item_id", 11}, {"craft_type", 1}, {"quality", 1}, {"piece1_id", 102}, {"piece3_id", 999}}, 105},
        {"3", {{"item_id", 11}, {"craft_type", 1}, {"quality", 1}}, 100},
        // Without a base of its own the core returns nothing, whatever its pieces carry.
        {"4", {{"item_id", 12}, {"craft_type", 1}, {"quality", 1}, {"piece1_id", 101}, {"piece2_id", 102}}, 0},
    };
    for (const Case& c : cases) {
        server->change(1, [&](Call& call) { call.player.set("craftitem", c.slot, c.item); });
        // Essence adds up from case to case, 145 after the first and 250 after the second, so the
        // gain is compared and not the total.
        const double before = essence();
        const Value answer =
            server->call("craft/disenchant_item", {{"_session", session}, {"slot_id", c.slot}}).at(0)["content"];
        EXPECT_FALSE(answer["error"].isPresent()) << c.slot << ": " << answer["error"].text("");
        EXPECT_EQ(answer["data"]["essence"].number(), c.returned) << "slot " << c.slot;
        EXPECT_EQ(essence() - before, c.returned) << "slot " << c.slot;
        bool gone = false;
        // Here change() is used just to look: the record is read inside the call and the finding
        // is carried out through the captured reference.
        server->change(1, [&](Call& call) { gone = !call.player.record("craftitem", c.slot).isPresent(); });
        EXPECT_TRUE(gone) << "slot " << c.slot << " is broken up";
    }
}

} // namespace
} // namespace veldrane::sandbox
