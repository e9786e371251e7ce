#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// Two clients of the sample kingdom; the second has a watchtower of the level the test gives it.
class WatchtowerRulesTest : public testing::Test {
protected:
    WatchtowerRulesTest() {
        // The tower stands as the city's buildings do: a record of its kind's id and a finished level.
        rules.actions["test/tower"] = [](Call& call) {
            const Value kind = call.row("Building", "uid", "building_c_urban_watchtower");
            call.player.set("building", "1.14",
                            {{"building_id", kind["id"]}, {"level", call.integer("level")}, {"unlock_time", 0}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        // Both started long enough ago that no new player's shield keeps the scouts off.
        now -= kNewPlayerShield + 1;
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
        now += kNewPlayerShield + 1;
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
};

TEST_F(WatchtowerRulesTest, TheTowerReportsAMarchComingAtItsCityUntilItArrives) {
    ASSERT_EQ(errorOf(call("two", "test/tower", {{"level", 7}})), "");
    const Value map = records(2, "city")["1"]["map"];
    const Value scout{{"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}};
    ASSERT_EQ(errorOf(call("one", "march/scout", scout)), "");
    // The tower looked a moment ago, when it was built; the march that sets out has it look again at once.
    call("two", "city/noop");
    const Value alerts = records(2, "Watchtower");
    ASSERT_TRUE(alerts.isTable());
    ASSERT_EQ(alerts.table()->fieldCount(), 1u);
    for (const auto& [key, alert] : alerts.fields()) {
        EXPECT_EQ(alert["march_type"], "scout");
        EXPECT_EQ(alert["target_tile_id"], map["tile_id"]);
        EXPECT_EQ(alert["owned_tiles"].size(), 1u);
        EXPECT_TRUE(alert["dest_time"].isPresent()) << "a tower of level 7 tells the march's times";
    }

    now += 3600;
    server->tick();
    call("two", "city/noop");
    const Value after = records(2, "Watchtower");
    EXPECT_TRUE(!after.isTable() || after.table()->fieldCount() == 0) << "the march has arrived";
}

TEST_F(WatchtowerRulesTest, WithoutATowerNothingIsReported) {
    const Value map = records(2, "city")["1"]["map"];
    ASSERT_EQ(errorOf(call(
                  "one", "march/scout",
                  {{"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}})),
              "");
    now += 4;
    call("two", "city/noop");
    const Value alerts = records(2, "Watchtower");
    EXPECT_TRUE(!alerts.isTable() || alerts.table()->fieldCount() == 0);
}

} // namespace
} // namespace veldrane::sandbox
