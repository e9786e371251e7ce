/*
 * Checks when a gear buff is unlocked by the level and the current work of the building it
 * requires. The fixture adds a buff to a private copy of the sample content, starts a GameServer
 * on it and gives the player one piece of gear. The test then sets the stronghold's state directly
 * and applies the buff in each state.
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

/// The sample content with one gear buff added, for gear of every type, which a stronghold at level 2 unlocks.
class GearRules : public testing::Test {
protected:
    GearRules() {
        // Works on a copy, so that the added sheet never touches the installed content.
        std::filesystem::copy(platform::findInstallDirectory() + "/content/game", folder.path(),
                              std::filesystem::copy_options::recursive);
        // The unnamed stream closes at the end of this statement, so the sheet is complete on disk
        // before the content is loaded from the folder.
        std::ofstream(folder.path() + "/sheets/GearBuff.json")
            << R"([{"id": 1, "uid": "gear_buff_swift", "slot_type": "all",
                    "levels": [{"level": 1, "duration": 600,
                                "requirements": {"building_u_stronghold": 2}}]}])";
        content.emplace(folder.path());
        server.emplace(state.path(), *content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
        server->change(1, [](Call& call) {
            // The key 5 is the slot_id that applyBuff sends.
            call.player.set("craftitem", "5", {{"item_id", 1}, {"craft_type", 0}, {"quality", 3}});
        });
    }

    // A null action stands for an idle building and clears the field.
    void strongholdAt(int level, const char* action) {
        server->change(1, [&](Call& call) {
            for (auto [key, building] : call.player.records("building").fields()) {
                if (building["building_id"] == 1) {
                    building.set("level", level);
                    building.set("action", action ? Value(action) : Value());
                }
            }
        });
    }

    Value applyBuff() {
        return server->call("craft/apply_gear_buff", {{"_session", session}, {"slot_id", "5"}, {"gear_buff_id", "1"}})
            .at(0)["content"];
    }

    // Declared before the content and the server that use them, so both directories outlive them.
    TemporaryDirectory folder;
    TemporaryDirectory state;
    std::optional<ContentServer> content;
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
    double now = 1'800'000'000;
};

TEST_F(GearRules, ABuffUnlocksWithItsBuildingButNotWhileThatBuildingIsInItsFirstConstruction) {
    struct Case {
        int level;
        const char* action;
        bool unlocked;
    };
    // Level 2 is required. It does not count during "build", but it does during "upgrade", when
    // the building already stands.
    for (const Case& each :
         {Case{2, "build", false}, Case{1, nullptr, false}, Case{2, "upgrade", true}, Case{2, nullptr, true}}) {
        strongholdAt(each.level, each.action);
        const Value answer = applyBuff();
        // Asks only whether the error is the lock. Any other refusal, for instance because the
        // case before already applied the buff, still counts as unlocked.
        EXPECT_EQ(answer["error"] == "gear_buff_locked", !each.unlocked)
            << "level " << each.level << ", " << (each.action ? each.action : "idle") << ": "
            << answer["error"].text("");
    }
}

} // namespace
} // namespace veldrane::sandbox
