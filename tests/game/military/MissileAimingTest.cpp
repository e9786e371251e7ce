/*
 * Plays the missile aiming mode end to end on a small made-up map and reads the result from the
 * screens, the world and the last request sent to the server. The fixture's constructor sets up
 * the missile record, the tiles and a notification counter. aim() then enters the mode and
 * choose() selects a tile, and both run frames so that the screens can catch up before a check. A
 * target passes from the chosen tile through the confirm step to the silo page, which sends the
 * launch.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/marches/missiles/MissileAimingMode.h"
#include "game/world/TileFixture.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"

#include "platform/app/ZRNotificationCenter.h"
#include <cstdlib>

namespace veldrane {
namespace {

// A slot past the sample city's own, so that no building of the sample stands on it.
constexpr int kSiloSlot = 31;

using namespace WorldMapTileObject;

/// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
void shoot(const std::string& name) {
    // getenv returns null when the variable is unset, so an ordinary run writes no picture.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// A ready missile of slot 1 that strikes cities and the marches on the map, with a foreign city on tile 40, an
/// empty tile on 42 and a creature on 48.
class MissileAiming : public TileFixture {
protected:
    // Tile 48 reaches its creature in two steps: object_id 81 names the WorldMapObjects row, and
    // that row's ref_uid "c_wolf" names the combat row. Change one of these keys and the others
    // must follow.
    MissileAiming() {
        defineRow("WorldMapObjects", {{"id", 81},
                                      {"uid", "wolf"},
                                      {"object_type", kObjectCreature},
                                      {"ref_uid", "c_wolf"},
                                      {"name", "creature_wolf_name"}});
        defineRow("WorldMapCombatObjects", {{"id", 81}, {"uid", "c_wolf"}, {"level", 1}, {"max_health", 100}});
        answerTiles({{40, {{"overlay", kObjectCity}, {"user_id", 2}, {"empire_id", 2}}},
                     {42, {{"overlay", kObjectNone}, {"terrain", WorldMapTile::kPlain}}},
                     {48, {{"overlay", kObjectCreature}, {"object_id", 81}, {"health", 100}}}});
        syncRecord("EmpireMissile", "1",
                   {{"missile_id", 1}, {"state", EmpireMissile::STATE_READY}, {"ready_ts", serverTime()}});
        // The lambda captures this and counts posts, so it must not run once the fixture is gone.
        notices = ZRNotificationCenter::GetInstance().addObserver(Missile::UPDATE_CONFIRM_MODE_OVERLAY,
                                                                  [this](const Notification&) { ++confirmations; });
    }

    // Slot 1 must still hold its missile record here, so a test that deletes the record has to
    // call this first.
    void aim() {
        MissileAimingMode::Enter(EmpireMissile::Get(1));
        client.frames(2);
    }
    // Selects the tile on the world directly, without a screen position, so the result does not
    // depend on where the camera stands.
    void choose(int id) {
        world->selectTile(tile(id));
        client.frames(1);
    }
    // Reads the style class alone; the refusal test also taps the button to see that a disabled
    // one does nothing.
    bool confirmEnabled() const { return !screen.hasClass("confirm_btn", "disabled"); }

    Connection notices;
    int confirmations = 0;
};

// Walks the whole good path: select, confirm, silo page, launch. The silo is built before aiming
// because the confirm step leads to its page.
TEST_F(MissileAiming, ATapChoosesTheTargetAndTheConfirmStepShowsItsFlight) {
    defineRow("Building", {{"id", 40},
                           {"uid", "building_u_missile_silo"},
                           {"location", "missile_silo"},
                           {"levels", Value::list({Value{{"level", 1}}})}});
    syncBuilding(kSiloSlot, "building_u_missile_silo", 1);
    aim();
    // The checks below read elements of this bar, so the test stops here if it is not open.
    ASSERT_TRUE(screen.isOpen(MissileAimingMode::kBarDocument));
    EXPECT_TRUE(MissileAimingMode::IsAiming());
    EXPECT_TRUE(screen.isVisible("select_panel"));
    EXPECT_FALSE(screen.isVisible("confirm_panel"));
    shoot("missile_aim_select");

    choose(40);
    EXPECT_EQ(confirmations, 1);
    EXPECT_FALSE(WorldRadialMenu::IsMenuOpen()) << "aiming, a tap opens no menu";
    EXPECT_TRUE(screen.isVisible("confirm_panel"));
    EXPECT_FALSE(screen.isVisible("target_refused"));
    // Missile::Get(1) is the row of the Missile sheet, while EmpireMissile::Get(1) in aim() is the
    // record of slot 1; the record's missile_id of 1 joins them. The expected text is built from
    // the same duration, so the check for more than 0 keeps two equal zero timers from passing.
    const double flight = Missile::Get(1)->getMarchDurationByTargetTile(tile(40)->data);
    EXPECT_GT(flight, 0);
    EXPECT_EQ(screen.text("flight_time"),
              localize("missile_flight_time", {{"time", NumberFormatter::formatTimer(flight)}}));
    EXPECT_TRUE(confirmEnabled());
    shoot("missile_aim_confirm");

    screen.tap("confirm_btn");
    client.frames(2);
    EXPECT_FALSE(MissileAimingMode::IsAiming());
    EXPECT_FALSE(screen.isOpen(MissileAimingMode::kBarDocument));
    const Ref<UIDocument> silo = screen.document("build_missile_silo_upgrade.rml");
    ASSERT_TRUE(silo);
    EXPECT_TRUE(screen.isVisible("launch_btn"));
    screen.tap("launch_btn");
    // The tile chosen three steps earlier must still be the target when the request goes out.
    EXPECT_EQ(client.server().last("missile/launch").params["tile_id"].integer(), 40);
}

// The creature on tile 48 is a kind of target this missile may not strike. The confirm step still
// opens, but it shows the reason and locks its button.
TEST_F(MissileAiming, ATargetThatTheMissileCannotStrikeIsRefusedWithItsReason) {
    aim();
    choose(48);
    EXPECT_TRUE(screen.isVisible("target_refused"));
    EXPECT_EQ(screen.text("target_refused"), localize("missile_invalid_target_tile_type"));
    EXPECT_FALSE(confirmEnabled());
    shoot("missile_aim_refused");
    // A tap on the disabled button must neither confirm nor leave the mode.
    screen.tap("confirm_btn");
    EXPECT_TRUE(MissileAimingMode::IsAiming());

    // From the confirm step, back returns to choosing and forgets the target; it does not end the
    // mode.
    screen.tap("back_btn");
    client.frames(1);
    EXPECT_TRUE(screen.isVisible("select_panel"));
    EXPECT_FALSE(world->target_tile_data.isTable());
}

// Covers two ways out of the select step: the back key, and the loss of the missile's record while
// the player is still choosing.
TEST_F(MissileAiming, BackOrTheMissileGoingAwayEndsTheMode) {
    aim();
    world->onBackPressed();
    client.frames(2);
    EXPECT_FALSE(MissileAimingMode::IsAiming());
    EXPECT_FALSE(screen.isOpen(MissileAimingMode::kBarDocument));

    aim();
    ASSERT_TRUE(screen.isOpen(MissileAimingMode::kBarDocument));
    // Nothing is tapped after this: the mode has to notice within two frames that its missile is
    // gone.
    deleteRecord("EmpireMissile", "1");
    client.frames(2);
    EXPECT_FALSE(MissileAimingMode::IsAiming());
    EXPECT_FALSE(screen.isOpen(MissileAimingMode::kBarDocument));
    // Without aiming, a tap is an ordinary tap again.
    choose(42);
    // No tile was chosen during either round of aiming, so the count stays at 0 unless the last
    // tap still counts as a choice.
    EXPECT_EQ(confirmations, 0);
}

TEST_F(MissileAiming, TheSiloPageCarriesAReadyMissileToTheMap) {
    screen.open("build_missile_silo_upgrade.rml", {{"slot_id", 1}});
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("aim_btn"));
    // Launching needs a target. Before aiming the page offers the aim button, and after a
    // confirmed target it offers launch, as the first test shows.
    EXPECT_FALSE(screen.isVisible("launch_btn"));
    screen.tap("aim_btn");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("build_missile_silo_upgrade.rml"));
    EXPECT_TRUE(MissileAimingMode::IsAiming());
    EXPECT_TRUE(screen.isOpen(MissileAimingMode::kBarDocument));
}

TEST_F(MissileAiming, AnEmptyTilesPopupOffersTheSiloForThatTile) {
    setFeature("MissileLaunchFeature");
    defineRow("Building", {{"id", 40},
                           {"uid", "building_u_missile_silo"},
                           {"location", "missile_silo"},
                           {"levels", Value::list({Value{{"level", 1}}})}});
    syncBuilding(kSiloSlot, "building_u_missile_silo", 1);
    // Empties the slot, because the button's text depends on what the slot holds; with a silo and
    // no missile it offers to target this tile.
    deleteRecord("EmpireMissile", "1");
    choose(42);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    ASSERT_TRUE(screen.isVisible("missile_btn"));
    EXPECT_EQ(screen.text("missile_btn_text"), localize("target_with_missile_btn_text"));
    shoot("tile_popup_missile_button");
    screen.tap("missile_btn");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("build_missile_silo_upgrade.rml"));
    // The popup hands its tile to the silo page as the document parameter "tile". The assertion
    // that the page is open comes first because the controller is reached through that document.
    EXPECT_EQ(DocumentController::Of<DocumentController>(screen.document("build_missile_silo_upgrade.rml"))
                  ->param("tile"_k)["id"_k]
                  .integer(),
              42);
}

// The record's id "1.77" carries the two numbers that GoToMissile(1, 77) looks up, and 77 is also
// the last part of the key the world follows.
TEST_F(MissileAiming, ALaunchedMissileIsFollowedToItsTarget) {
    const double now = serverTime();
    syncRecord("army", "1.77",
               {{"type", "missile"},
                {"state", "advancing"},
                {"starts", now},
                {"ends", now + 60},
                {"start_time", now},
                {"dest_time", now + 60},
                {"type_data", 1},
                {"dest_province_id", kProvince},
                {"dest_chunk_id", kChunk},
                {"dest_tile_id", 40}});
    MarchingCityTimer::GoToMissile(1, 77);
    EXPECT_EQ(world->follow_army_key, WorldMapArmy::generateKey(1, 1, 1, 77));
    // No record "1.78" exists, so the key set by the call before must stay as it was.
    MarchingCityTimer::GoToMissile(1, 78);
    EXPECT_EQ(world->follow_army_key, WorldMapArmy::generateKey(1, 1, 1, 77)) << "an unknown march changes nothing";
}

} // namespace
} // namespace veldrane
