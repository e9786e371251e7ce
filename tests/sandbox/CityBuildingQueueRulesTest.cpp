/*
 * Checks that, once a feature gate is open, each training order or study holds the building it
 * runs in until it ends or is called off, and that nothing is held while the gate is closed. The
 * fixture sets up paired barracks and academies; requests go through `call`, which returns the
 * error text, empty on success. `later` moves the clock and makes a call, so that due work is
 * settled before `rows` or `row` reads the saved queue. A last test checks that a lesson needs a
 * free builder.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

// These are building ids, not slots, and the two overlap: 11 is the first academy's id, while slot
// 11 holds the first barracks.
constexpr int kBarracks = 9;
constexpr int kSecondBarracks = 60;
constexpr int kAcademy = 11;
constexpr int kSecondAcademy = 61;
constexpr int kForestry = 1001;
constexpr int kAgriculture = 1002;

/// A city with two barracks and two academies, where each building may run a job of its own once the gate is open.
class CityBuildingQueueRules : public testing::Test {
protected:
    CityBuildingQueueRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        // Keys are the city and the slot. Slots 11 and 12 hold barracks 9 and 60, and slots 13 and
        // 14 hold academies 11 and 61.
        server->change(userId, [](Call& call) {
            call.player.set("building", "1.11", {{"building_id", kBarracks}, {"level", 2}});
            call.player.set("building", "1.12", {{"building_id", kSecondBarracks}, {"level", 1}});
            call.player.set("building", "1.13", {{"building_id", kAcademy}, {"level", 2}});
            call.player.set("building", "1.14", {{"building_id", kSecondAcademy}, {"level", 1}});
        });
    }

    // The gate counts as closed until this record exists, so a test that needs it must call this
    // before its first order.
    void openGate() {
        server->change(userId, [](Call& call) {
            call.player.set("GameFeatureCohort", "Global", {{"OneTimerPerBuildingFeature", call.now}});
        });
    }
    std::string call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"]["error"].text();
    }
    Value rows() { return server->savedPlayer(userId)["records"]["CityBuildingQueue"]; }
    // Rows are keyed by building id while requests name a slot: an order for slot 12 shows up
    // under "1.60".
    Value row(int buildingId) { return rows()[Key("1." + std::to_string(buildingId))]; }
    // Moving the clock is not enough to see the result; the call that follows gives the server the
    // occasion to finish what has come due.
    void later(double seconds) {
        server->advanceClock(seconds);
        EXPECT_EQ(call("city/has_defensive_reinforcement"), "");
    }
    static Value order(int slot) {
        return {{"unit_id", 1}, {"train_count", 5}, {"location", 0}, {"building_slot_id", slot}};
    }
    static Value study(int id, int slot) { return {{"research_id", id}, {"building_slot_id", slot}}; }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(CityBuildingQueueRules, EachBarracksTrainsItsOwnOrderAndIsFreedWhenTheOrderEndsOrIsCalledOff) {
    openGate();
    EXPECT_EQ(call("city/train_units", order(11)), "");
    EXPECT_EQ(call("city/train_units", order(12)), "") << "the second barracks trains beside the first";
    // The key of the order ends in the slot, 11, although the row itself is found by the building
    // id, 9.
    EXPECT_EQ(row(kBarracks)["model_key"], "TrainingOrder.1.0.11");
    EXPECT_EQ(row(kBarracks)["city_id"], 1);
    EXPECT_EQ(row(kSecondBarracks)["model_key"], "TrainingOrder.1.0.12");
    EXPECT_EQ(row(kSecondBarracks)["building_id"], kSecondBarracks);
    EXPECT_EQ(call("city/train_units", order(12)), "trooptrain_error_queue_full");

    // `building_id` carries the slot here, 12, and not the id 60.
    EXPECT_EQ(call("city/cancel_training", {{"location", 0}, {"building_id", 12}}), "");
    later(1);
    EXPECT_FALSE(row(kSecondBarracks).isPresent()) << "a called-off order frees its barracks";
    EXPECT_TRUE(row(kBarracks).isPresent());
    // Long enough for the first barracks' five units, so its row goes too and the queue is empty.
    later(120);
    EXPECT_TRUE(rows().empty()) << "a finished order frees its barracks";
    EXPECT_EQ(call("city/train_units", order(11)), "");
}

TEST_F(CityBuildingQueueRules, AStudyTakesTheNamedAcademyOrElseAFreeOneAndNoneWhenAllAreBusy) {
    // The item is used first because the test then runs two studies at once.
    server->change(userId, [](Call& step) { giveItems(step, "pi_second_scholars_1d", 1); });
    EXPECT_EQ(call("inventory/use_buff_item", {{"item_id", 305}}), "");
    openGate();

    EXPECT_EQ(call("city/start_research", study(kForestry, 14)), "");
    EXPECT_EQ(row(kSecondAcademy)["model_key"], "EmpireResearch.1001");
    // Slot 14 is named again but already busy with the first study, so this one lands in slot 13,
    // whose academy has id 11.
    EXPECT_EQ(call("city/start_research", study(kAgriculture, 14)), "") << "the academy left free takes it";
    EXPECT_EQ(row(kAcademy)["model_key"], "EmpireResearch.1002");

    later(60);
    EXPECT_TRUE(rows().empty()) << "finished studies free their academies";
    // One academy studies while the other is upgraded: the queue has room, but no academy is free.
    EXPECT_EQ(call("city/start_research", study(kForestry, 13)), "");
    // The upgrade is written straight into the record. It holds academy 61 while academy 11
    // studies, so naming slot 14 finds no free one to fall back on.
    server->change(userId, [](Call& step) {
        step.player.set("building", "1.14", {{"action", "upgrade"}, {"starts", step.now}, {"ends", step.now + 600}});
    });
    EXPECT_EQ(call("city/start_research", study(kAgriculture, 14)), "research_error_queue_full");
}

TEST_F(CityBuildingQueueRules, WithTheGateClosedNoBuildingIsHeld) {
    // The same starts are accepted as with the gate open; the difference is that they leave no
    // rows.
    EXPECT_EQ(call("city/train_units", order(11)), "");
    EXPECT_EQ(call("city/train_units", order(12)), "");
    EXPECT_EQ(call("city/start_research", study(kForestry, 13)), "");
    EXPECT_TRUE(rows().empty());
}

/// The lesson on a new building leads to its Build, which begins nothing while every builder is at work: the kingdom
/// refuses the lesson's start then, and takes it again once a builder is free.
TEST_F(CityBuildingQueueRules, TheNewBuildingLessonStartsOnlyWhileABuilderIsFree) {
    const auto startLesson = [&] { return call("tutorial/start_slice", {{"slice_id", 210}}); };
    EXPECT_EQ(startLesson(), "");
    // One upgrade of 600 seconds is enough to keep the builders busy. The lesson had already been
    // started once, so the refusal below comes from the upgrade alone.
    server->change(userId, [](Call& step) {
        step.player.set("building", "1.14", {{"action", "upgrade"}, {"starts", step.now}, {"ends", step.now + 600}});
    });
    EXPECT_EQ(startLesson(), "building_error_queue_full");
    EXPECT_EQ(call("tutorial/start_slice", {{"slice_id", 209}}), "") << "another lesson starts all the same";
    // One second past the upgrade's end, so the builder is free again.
    later(601);
    EXPECT_EQ(startLesson(), "");
}

} // namespace
} // namespace veldrane::sandbox
