#include "base/Json.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "game/cityscene/CityScene.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// What a field should never hold. `false` drops it.
Value oddValues() {
    return json::decode(R"([false, "seven", "", {"a": 1}, [1, 2], -1, 0.5, 1e300, -1e300, 9.3e18, 9007199254740993])")
        .value();
}

struct OddField {
    std::string_view classKey;
    std::string_view recordKey;
    std::string_view field;
};

/// Fields of the records that the city and its HUD read. A "%" in a key stands for the player's id.
constexpr OddField kFields[] = {
    {"user", "%", "favor"},
    {"city", "1", "name"},
    {"city", "1", "state"},
    {"city", "1", "map"},
    {"city", "1", "last_catchup_ts"},
    {"CityResource", "1.1", "amount"},
    {"CityResource", "1.1", "update_ts"},
    {"building", "1.1", "building_id"},
    {"building", "1.1", "level"},
    {"building", "1.21", "action"},
    {"building", "1.21", "ends"},
    {"building", "1.21", "starts"},
    {"building", "1.30", "building_id"},
    {"EmpireInventory", "101", "item_count"},
    {"EmpireInventory", "101", "item_id"},
    {"citybonus", "1", "max_alliance_helps"},
    {"citybuff", "1.1", "end_time"},
    {"empire", "1", "home_province_id"},
};

class BadAnswers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        userId = User::current()->id();
    }

    /// Shows the city, a building's page and the items once more, and leaves them.
    void lookAround() {
        client.advance(1.2);
        tapSlot(client, 1);
        client.advance(0.5);
        screen.pressBack();
        screen.tap("nav_items");
        client.advance(0.5);
        screen.pressBack();
        client.advance(0.5);
    }
    /// Starts afresh, and then the client and the server must agree again.
    void expectRecovered() {
        journey.sandbox.reset();
        client.restart();
        ASSERT_TRUE(journey.reachGame());
        EXPECT_TRUE(expectInStep(client, journey.sandbox));
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    std::int64_t userId = 0;
};

TEST_F(BadAnswers, PushedRecordsWithOddFieldsAreBorne) {
    // A building of no level has no picture to show.
    client.allowLog("Attempting to assign empty resource name");
    // A home province that no province record has is an error of the server's, and the event icons say so.
    client.allowLog("doesn't exist.");
    for (const OddField& odd : kFields) {
        std::string key(odd.recordKey);
        if (key == "%")
            key = std::to_string(userId);
        // The sandbox's own rules read these records too, so each goes back to what it was.
        const Value original = deepCopy(journey.sandbox.savedPlayer(userId)["records"][odd.classKey][key]);
        for (const Value& value : oddValues().items()) {
            SCOPED_TRACE(std::string(odd.classKey) + " " + key + "." + std::string(odd.field) + " = " +
                         json::encode(value));
            journey.sandbox.setRecords(userId, {{odd.classKey, {{key, {{odd.field, value}}}}}});
            client.advance(0.3);
        }
        lookAround();
        journey.sandbox.setRecords(userId, {{odd.classKey, {{key, false}}}});
        if (original.isTable())
            journey.sandbox.setRecords(userId, {{odd.classKey, {{key, original}}}});
    }
    expectRecovered();
}

TEST_F(BadAnswers, PushedEventsWithOddPayloadsAreBorne) {
    constexpr std::string_view kEvents[] = {
        "EVENT_CITY_NAME_CHANGED",       "EVENT_RECEIVED_GIFTED_ITEM",         "EVENT_MARCH_ARRIVED",
        "EVENT_BONUS_CUSTOM_TEXT_READY", "EVENT_MARKET_INVENTORY_ITEM_UPDATE", "EVENT_MARKET_CATALOG_UPDATE"};
    const Value payloads = json::decode(R"([null, "text", 7, [1], {"city_id": "x"},
        {"item_id": -1, "count": 1e300, "name": {}}, {"data": [{"item_uid": 3}]}])")
                               .value();
    for (const std::string_view event : kEvents) {
        for (const Value& payload : payloads.items()) {
            SCOPED_TRACE(std::string(event) + " " + json::encode(payload));
            journey.sandbox.pushEvent(userId, std::string(event), payload);
            client.advance(0.3);
        }
    }
    lookAround();
    expectRecovered();
}

TEST_F(BadAnswers, ARecordThatOnlyAPushMadeGoesWithTheNextFetch) {
    Net::deliver(json::decode(R"({"type": "sync", "content": {"data": {"building": {"1.77": {"building_id": 3,
        "level": 4}}, "EmpireInventory": {"9999": {"item_id": 9999, "item_count": 5}}}}})")
                     .value());
    client.advance(0.5);
    ASSERT_TRUE(SyncedRegistry::GetInstance().findByServerKey("building")->Get("1.77"));

    bool applied = false;
    client.expectLog("dropping record 1.77, which the server no longer has");
    client.expectLog("dropping record 9999, which the server no longer has");
    // The pushed farm yields food on the client for as long as it stands, which a loaded machine makes seconds; only
    // the server's balance takes that back, so the fetch brings it too.
    NetSession::GetCurrent().fetchClasses({"building", "EmpireInventory", "CityResource"}, [&] { applied = true; }, {});
    ASSERT_TRUE(client.runUntil([&] { return applied; }));
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

TEST_F(BadAnswers, AnswersOfOddShapesAreBorne) {
    constexpr std::string_view kBodies[] = {
        "",
        "null",
        "[1, 2, 3]",
        R"({"type": "response"})",
        R"([{"type": "response", "content": "text"}])",
        R"([{"type": "response", "content": {"data": [], "time": "soon"}}])",
        R"([{"type": "response", "content": {"data": {}, "time": 1e300}},
            {"type": "sync", "content": {"data": {"building": {"1.1": {"level": "two", "ends": {"x": 1}}}}}}])",
        R"([{"type": "sync", "content": {"data": {"building": [1, 2, 3], "CityResource": {"1.1": 5}}}}])",
        R"([{"type": "response", "content": {"data": {}}},
            {"type": "sync", "content": {"data": {"CityResource": {"1.1": {"amount": -1e300}}, "user": 3}}}])",
        R"([{"type": "response", "content": {"data": {}, "time": 1}}, {"type": "event", "content": 5}])",
    };
    client.allowLog("skipping records that are not a map");
    for (const std::string_view body : kBodies) {
        SCOPED_TRACE(body);
        journey.sandbox.fail({.match = "city/upgrade", .status = 200, .body = std::string(body), .count = 1});
        NetController::GetInstance().netRequest(
            {.controller = "city", .action = "upgrade", .params = {{"slot_id", 1}}});
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
        lookAround();
    }
    expectRecovered();
}

} // namespace
} // namespace veldrane
