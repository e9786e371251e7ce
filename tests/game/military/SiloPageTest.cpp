/*
 * Takes one missile silo slot through its states: empty, ready and resting. The page is opened
 * once by the fixture with a slot and a target tile, and the tests then change its state by
 * syncing records and letting frames run. Button taps are checked by the requests they send, and
 * the buttons on show by the state the page has reached.
 */
#include "framework/engine/Localizator.h"
#include "game/military/marches/EmpireMissile.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The silo page of slot 1, opened from the tile popup of a tile in the player's province.
class SiloPage : public testing::Test {
protected:
    // The stock is synced before the page opens. No missile or cooldown record exists for the slot
    // yet, so it starts out empty.
    SiloPage() {
        syncPlainPlayer();
        syncRecord("EmpireInventory", "101", {{"item_count", 5}});
        screen.open("build_missile_silo_upgrade.rml",
                    {{"slot_id", 1}, {"tile", Value{{"province_id", 1}, {"chunk_id", 2}, {"id", 40}, {"overlay", 1}}}});
        client.frames(2);
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(SiloPage, AnEmptySlotPreparesTheChosenMissileAndAReadyOneLaunchesAtTheTile) {
    EXPECT_EQ(screen.text("slot_state"), localize("missile_state_empty"));
    EXPECT_TRUE(screen.isVisible("prepare_btn"));
    EXPECT_FALSE(screen.isVisible("launch_btn"));
    // Five owned against a cost of two; the five is the stock synced by the fixture.
    EXPECT_EQ(screen.text("selected_cost"), "5 / 2");
    EXPECT_EQ(screen.text("selected_cooldown"), "02:00") << "the strike missile rests two minutes";
    screen.shoot("silo_empty");
    screen.tap("prepare_btn");
    ScriptedRequest& prepare = client.server().last("missile/prepare");
    EXPECT_EQ(prepare.params["slot_id"].integer(), 1);
    EXPECT_EQ(prepare.params["missile_id"].integer(), 1);
    // The answer carries no data. The slot becomes ready through the record synced next, whose
    // ready_ts is the current time, so there is no preparation left to wait for.
    prepare.answer(Value::map());

    syncRecord("EmpireMissile", "1", {{"missile_id", 1}, {"state", 1}, {"ready_ts", serverTime()}});
    client.frames(2);
    EXPECT_EQ(screen.text("slot_state"), localize("missile_state_ready"));
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    EXPECT_TRUE(screen.isVisible("cancel_btn"));
    ASSERT_TRUE(screen.isVisible("launch_btn"));
    screen.shoot("silo_ready");
    screen.tap("launch_btn");
    const ScriptedRequest& launch = client.server().last("missile/launch");
    // The launch aims at the tile given when the page was opened: chunk 2, tile 40.
    EXPECT_EQ(launch.params["tile_id"].integer(), 40);
    EXPECT_EQ(launch.params["chunk_id"].integer(), 2);
}

TEST_F(SiloPage, ARestingSlotShowsItsCooldownBar) {
    syncRecord("EmpireMissileCooldown", "1", {{"end_ts", serverTime() + 90}});
    client.frames(2);
    EXPECT_EQ(screen.text("slot_state"), localize("missile_resting"));
    EXPECT_TRUE(screen.isVisible("cooldown_bar"));
    screen.shoot("silo_resting");
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    // The cooldown had 90 seconds to run, and 91 carry the clock past its end. No record is synced
    // in between, so the page has to bring the button back by itself.
    client.advance(91);
    EXPECT_TRUE(screen.isVisible("prepare_btn"));
}

} // namespace
} // namespace veldrane
