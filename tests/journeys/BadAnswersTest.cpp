#include "base/Json.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/WaysIn.h"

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
    /// The way in to the screens that read it, besides the city's.
    std::string_view feature = {};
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

/// Fields of the records of the world map and the realm, marches, the alliance, mail, events, quests, the store and its
/// chests, the caves, the casino, the dungeon and crafting. A "*" key stands for the first record of the class that
/// the sandbox holds for the player, or "1" when it holds none, so that a record made of one odd field comes too.
constexpr OddField kFeatureFields[] = {
    {"Province", "1", "name", "world map"},
    {"Province", "1", "status", "realm overview"},
    {"Province", "1", "province_x", "realm overview"},
    {"Province", "1", "open_ts", "realm overview"},
    {"army", "*", "dest_time", "world map"},
    {"army", "*", "type", "world map"},
    {"army", "*", "state", "world map"},
    {"city_unit", "1.1", "unit_count", "world map"},
    {"hero", "1", "level", "world map"},
    {"hero", "1", "equipment", "crafting"},
    {"BadgeCounts", "1", "email_unread_inbox", "mail"},
    {"stats", "1", "first_alliance_id", "alliance"},
    {"helpcurrencytime", "1", "timestamp", "alliance"},
    {"GameEventSolo", "*", "event_type", "events"},
    {"GameEventSolo", "*", "end_ts", "events"},
    {"gameevents", "*", "start_time", "events"},
    {"gameevents", "*", "province_teams", "events"},
    {"gameevents", "*", "prize_cave_id", "prize caves"},
    {"UserEventQuest", "*", "score", "events"},
    {"UserEventQuestCategory", "*", "claimed_milestones", "events"},
    {"daily_quest", "*", "quest_id", "quests"},
    {"daily_quest", "*", "status", "quests"},
    {"empire_quest", "*", "status", "quests"},
    {"UserLoginStreak", "1", "streak_step", "quests"},
    {"CityMarketInventory", "*", "remaining_count", "store"},
    {"CityMarketInventory", "*", "current_prices", "store"},
    {"MultiplierChest", "*", "chests", "chests"},
    {"MultiplierChest", "*", "end_ts", "chests"},
    {"MultiplierChestUserState", "*", "next_chest_tier", "chests"},
    {"SpenderSchedule", "*", "end_ts", "chests"},
    {"EmpireSpenderChest", "*", "chests_in_schedule", "chests"},
    {"EmpireSpenderChest", "*", "spent_gold", "chests"},
    {"craftitem", "*", "item_id", "crafting"},
    {"craftitem", "*", "quality", "crafting"},
    {"empire_dungeon", "1", "dark_energy_count", "prize caves"},
    {"empire_dungeon", "1", "free_attack_time", "prize caves"},
    {"EmpireCas", "1", "spins", "casino"},
    {"EmpireCas", "1", "spin_last_free_ts", "casino"},
    {"empire_explorer_dungeon", "1", "cur_dungeon_id", "dungeon"},
    {"empire_explorer_dungeon", "1", "selected_ability_id_list", "dungeon"},
    {"ExplorerDungeonMove", "1", "moves", "dungeon"},
    {"ExplorerDungeonMove", "1", "moves_updated_ts", "dungeon"},
    {"DungeonPetMonster", "1", "current_pet_type_id", "dungeon"},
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
    /// Goes into the feature by its way in, looks a moment, and comes back to the city.
    void visit(std::string_view feature) {
        for (const WayIn& way : waysIn()) {
            if (way.name != feature)
                continue;
            way.go();
            client.advance(1);
            Popup::CloseAll();
            closeAllNavDocuments();
            NavigationBarUtil::EnterCityScene();
            client.advance(1);
            return;
        }
        ADD_FAILURE() << "No way into the " << feature;
    }
    /// Pushes each odd value into each field in turn, looks at the screens that read it, and puts the record back.
    void spoil(std::span<const OddField> fields) {
        for (const OddField& odd : fields) {
            const Value records = journey.sandbox.savedPlayer(userId)["records"][odd.classKey];
            std::string key(odd.recordKey);
            if (key == "%")
                key = std::to_string(userId);
            if (key == "*") {
                key = "1";
                for (const auto& [held, record] : records.fields()) {
                    key = std::string(held);
                    break;
                }
            }
            // The sandbox's own rules read these records too, so each goes back to what it was.
            const Value original = deepCopy(records[Key(key)]);
            for (const Value& value : oddValues().items()) {
                SCOPED_TRACE(std::string(odd.classKey) + " " + key + "." + std::string(odd.field) + " = " +
                             json::encode(value));
                journey.sandbox.setRecords(userId, {{odd.classKey, {{key, {{odd.field, value}}}}}});
                client.advance(0.3);
            }
            lookAround();
            if (!odd.feature.empty())
                visit(odd.feature);
            journey.sandbox.setRecords(userId, {{odd.classKey, {{key, false}}}});
            if (original.isTable())
                journey.sandbox.setRecords(userId, {{odd.classKey, {{key, original}}}});
        }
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
    spoil(kFields);
    expectRecovered();
}

TEST_F(BadAnswers, PushedRecordsOfEveryFeatureWithOddFieldsAreBorne) {
    client.allowLog("Attempting to assign empty resource name");
    client.allowLog("doesn't exist.");
    // A crafted item whose kind the sheets do not know is the server's error, which the item says loudly, and then
    // keeps the stats it had.
    client.allowLog("no recipe for item_id=");
    client.allowLog("no core for item_id=");
    spoil(kFeatureFields);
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

TEST_F(BadAnswers, PushedEventsOfEveryFeatureWithOddPayloadsAreBorne) {
    // Of the world map, marches, heroes, the alliance and its wars and cave, mail, announcements, events, gifts, the
    // store and its chests.
    constexpr std::string_view kEvents[] = {
        "EVENT_TILE_UPDATED",
        "MACRO_CHUNK_EVENT",
        "EVENT_MARCH_UPDATED",
        "EVENT_MARCH_RESULT",
        "EVENT_RELOCATED",
        "EVENT_HERO_CAPTURED",
        "EVENT_HERO_RELEASED",
        "EVENT_HERO_EXECUTED",
        "EVENT_HERO_SUICIDE",
        "EVENT_ALLIANCE_JOINED",
        "EVENT_ALLIANCE_UPDATE",
        "EVENT_ALLIANCE_MEMBER_UPDATE",
        "EVENT_ALLIANCE_MEMBER_UPDATED",
        "EVENT_ALLIANCE_PROMOTED",
        "EVENT_ALLIANCE_DEMOTED",
        "EVENT_ALLIANCE_HELP_REQUESTED",
        "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP",
        "EVENT_ALLIANCE_HELPED",
        "EVENT_ALLIANCE_HELP_FINISHED",
        "EVENT_ALLIANCE_HELP_OWNER_COMPLETE",
        "EVENT_ALLIANCE_GIFT_READY",
        "EVENT_ALLIANCE_GROUP_GIFT_READY",
        "EVENT_ALLIANCE_MARCH_REINFORCED",
        "EVENT_ALLIANCE_LOYALTY_CHAT_UPDATE",
        "EVENT_WAR_RALLY_BEGAN",
        "EVENT_WAR_RALLY_UPDATE",
        "EVENT_WAR_RALLY_SLOT_UPDATE",
        "EVENT_WAR_RALLY_ENDED",
        "hero_enter",
        "round_start",
        "round_complete",
        "level_complete",
        "spectator_enter",
        "EVENT_EMAIL",
        "EVENT_ARCHIVE_EMAIL",
        "EVENT_BLOCK_ADD",
        "EVENT_GLOBAL_ANNOUNCEMENT",
        "EVENT_GAMEEVENT_ANNOUNCEMENT",
        "EVENT_TEAMTYPE_ANNOUNCEMENT",
        "GAME_EVENT_PAYOUT",
        "EVENT_SECRET_TIER_N_UNLOCK",
        "EVENT_GLOBAL_GIFT_READY",
        "EVENT_SECRET_GIFT_SYNCED",
        "EVENT_SALES_SYNC_COMPLETE",
        "EVENT_INAPP_SYNC",
        "EVENT_SUBSCRIPTION_COLLECT",
        "EVENT_INVENTORY_CHEST_SCHEDULE_CHANGED",
    };
    const Value payloads = json::decode(R"([null, "text", 7, [1], {"mailbox_id": 1e300, "message_id": "x"},
        {"chunks": [{"p_id": "x", "tiles": [{"tile_id": 1e300}]}], "help_data": {"a": [1]}, "army_id": {}},
        {"data": [{"item_uid": 3}], "event_id": -1, "help_id": 5, "round": "two", "mailbox_id": -1}])")
                               .value();
    // The alliance's events reach a member, and the world map's events a player who looks at it.
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Odd Lot"}, {"tag", "ODD"}}});
    ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    visit("mail");
    screen.tap("nav_scene");
    client.advance(1);
    for (const std::string_view event : kEvents) {
        for (const Value& payload : payloads.items()) {
            SCOPED_TRACE(std::string(event) + " " + json::encode(payload));
            journey.sandbox.pushEvent(userId, std::string(event), payload);
            client.advance(0.3);
        }
    }
    NavigationBarUtil::EnterCityScene();
    client.advance(1);
    for (const std::string_view feature : {"alliance", "mail", "events", "chests", "world map"})
        visit(feature);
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
