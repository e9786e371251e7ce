#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/social/mail/MailData.h"
#include "game/world/Watchtower.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace veldrane {
namespace {

/// A free plot of a new city for the watchtower, and the tower's building id.
constexpr int kTowerSlot = 11;
constexpr int kTowerBuildingId = 12;
constexpr int kCaveSlot = 8;
constexpr int kCaveBuildingId = 20;
/// From this level on the tower tells when a march set out and when it arrives.
constexpr int kTimesLevel = 7;

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

/// The spiked traps of the wall, which go on marches only where a city bonus lets them.
constexpr int kSpikes = 7;

/// Opens the formation against the city with a soldier and a trap allotted and sends it: the formation offers the
/// city's traps in their own row, but no bonus lets traps march to a city, so the send is refused and nothing leaves.
void trapsAreRefusedOnTheWayToACity(Journey& journey, const TileLocation& target) {
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const WorldMapTileData tile = WorldScene::GetInstance()->getController()->getTileData(
        WorldMapLocation::IdFromParts(target.province_id, target.chunk_id, target.tile_id));
    FormationScreen::Open(tile, WorldMapArmyGlobals::type::ATTACK);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, TestClient::kPatience));
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    ASSERT_TRUE(formation);
    formation->allocate(1, 1);
    formation->allocate(kSpikes, 1);
    ASSERT_EQ(formation->allocated(kSpikes), 1) << "the formation offers the traps";
    screen.tap("send_btn");
    // The hero stays at home: the player is asked first, and sends anyway.
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (screen.isOpen("no_hero_warning_popup.rml") && screen.isUncovered("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return screen.isOpen("error_popup.rml");
        },
        TestClient::kPatience));
    EXPECT_EQ(screen.text("description"), localize("march_cannot_send_traps"));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    EXPECT_TRUE(Army::GetAll().empty()) << "nothing set out";
    EXPECT_EQ(City::current()->countForUnit(kSpikes), 5);
    for (int tries = 0; tries < 4 && screen.isOpen(FormationScene::kDocument); ++tries) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(FormationScene::kDocument); }))
        << strings::join(screen.documents(), ", ");
}

/// One player raids the other's city through the formation screen; both see the march, the battle's outcome and the
/// troops that it cost them, and the raiders come home.
TEST(RaidJourneyTest, OnePlayerRaidsTheOthersCityAndBothSeeWhatItCost) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();
    const double defendersBefore = City::current()->countForUnit(1);
    ASSERT_GT(defendersBefore, 0);
    const auto tower = [] {
        const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(kTowerSlot);
        return building && building->uid() == Building::kWatchtowerUid;
    };
    // The defender has a watchtower, and a prize cave whose day's free attack puts its shortcut on the HUD beside the
    // tower's warning; the day's free spin is spent, since the casino's shortcut goes before the cave's.
    const std::string cityKey = std::to_string(City::current()->id()) + ".";
    second.sandbox.setRecords(2, {{"building",
                                   {{cityKey + std::to_string(kTowerSlot),
                                     {{"building_id", kTowerBuildingId}, {"level", 1}, {"unlock_time", 0}}},
                                    {cityKey + std::to_string(kCaveSlot),
                                     {{"building_id", kCaveBuildingId}, {"level", 1}, {"unlock_time", 0}}}}},
                                  {"EmpireCas", {{"2", {{"spin_last_free_ts", serverTime()}}}}}});
    ASSERT_TRUE(second.client.runUntil(tower));
    ASSERT_TRUE(seesCityOnTheMap(second, firstCity, 1));
    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));

    // The first player forms the raid and sends it, once the second is no longer under a new player's shield. The way
    // there and the way home take two seconds each of the kingdom's time, less than a loaded machine may take to show
    // the defender its side: the kingdom's time stands from the sending until the raiders are home, and moves only as
    // the journey says.
    setNewPlayerShield(first.sandbox, 2, false);
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    // While mobile traps are on, the raider's traps are offered but may not go to a city; the raid then goes without.
    const std::string raiderCity = std::to_string(City::current()->id());
    first.sandbox.setRecords(1, {{"GameFeatureCohort", {{"Global", {{"MobileTrapsFeature", serverTime() - 1}}}}},
                                 {"city_unit", {{raiderCity + "." + std::to_string(kSpikes), {{"unit_count", 5}}}}}});
    ASSERT_TRUE(first.client.runUntil([] {
        return GameFeatureProvince::isActive("MobileTrapsFeature") && City::current()->countForUnit(kSpikes) == 5;
    }));
    ASSERT_NO_FATAL_FAILURE(trapsAreRefusedOnTheWayToACity(first, secondCity));
    first.sandbox.setRecords(1, {{"GameFeatureCohort", {{"Global", {{"MobileTrapsFeature", false}}}}}});
    ASSERT_TRUE(first.client.runUntil([] { return !GameFeatureProvince::isActive("MobileTrapsFeature"); }));
    const double raidersBefore = City::current()->countForUnit(1);
    const double sentAt = first.sandbox.holdClock();
    const double sent = sendRaidFromTheFormation(first, secondCity);
    ASSERT_GT(sent, 0);
    ASSERT_TRUE(followsAMarch(first.client));
    EXPECT_EQ(City::current()->countForUnit(1), raidersBefore - sent);

    // The defender sees it coming, and in the city its tower sounds the alarm. The tower's page names the city as the
    // raid's target, and the target's row looks over to it on the map.
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([] { return !WorldScene::GetInstance()->getArmiesFromUser(1).empty(); }));
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isVisible("alert_btn") && second.screen.isUncovered("alert_btn") &&
               second.screen.text("alert_count") == "1";
    })) << "the tower's warning";
    EXPECT_TRUE(second.screen.document(Watchtower::kAlertDocument)->IsClassSet("alarm")) << "an attack, not a scout";
    EXPECT_TRUE(second.screen.isVisible("prize_cave_shortcut")) << "the prize cave's shortcut shows beside the warning";
    for (const char* icon : {"prize_cave_shortcut", "icon_button", "subs_button", "cac_free_spin_btn",
                             "login_streak_icon_btn", "hotkey_container"}) {
        if (second.screen.isVisible(icon))
            EXPECT_FALSE(second.screen.overlap("alert_btn", icon)) << "the warning stands clear of " << icon;
    }
    EXPECT_TRUE(second.screen.isUncovered("shortcut_btn")) << "the prize cave's shortcut still takes its taps";
    second.screen.shoot("raid_watchtower_alert");
    second.screen.tap("alert_btn");
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isOpen("build_watchtower_upgrade.rml") && second.screen.isVisible("march_name");
    })) << strings::join(second.screen.documents(), ", ");
    EXPECT_EQ(second.screen.text("march_name"), City::current()->name());
    EXPECT_FALSE(second.screen.isVisible("timer_div")) << "a first level tower tells no march times";
    second.screen.shoot("raid_watchtower_page");
    second.screen.tap("march_cell");
    ASSERT_TRUE(second.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));

    // It arrives and fights.
    first.client.activate();
    const double landed = first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }));
    const std::string outcome = onlyArmy()->text("outcome"_k);
    EXPECT_TRUE(Army::IsBattleOutcome(outcome)) << outcome;
    // The defender is new again from here on.
    setNewPlayerShield(first.sandbox, 2, true);

    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return City::current()->countForUnit(1) < defendersBefore; }));
    const bool won = outcome == "victory" || outcome == "total_victory";
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            const Ref<WorldMapTile> home = WorldScene::GetInstance()->getWorldTileById(
                secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
            return home && home->data.integer("last_state"_k) == (won ? 3 : 2);
        },
        30));

    // The raiders that are left come home, and the march is gone.
    first.client.activate();
    ASSERT_TRUE(onlyArmy()) << "the raiders' march home";
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - landed) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }));
    const double home = City::current()->countForUnit(1);
    EXPECT_GT(home, raidersBefore - sent);
    EXPECT_LE(home, raidersBefore);

    // Back in its city, the defender sees the fight play out. It starts rebuilding, which is news of the city: the
    // battle shows some seconds later, with soldiers in the streets and the raiders' vehicle.
    second.client.activate();
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const Ref<MapScene> streets = CitySceneContext::current();
    ASSERT_TRUE(streets);
    EXPECT_TRUE(second.client.runUntil([&] { return !second.screen.isOpen(Watchtower::kAlertDocument); }))
        << "the warning ends with the raid";
    EXPECT_EQ(City::current()->state() & City::kCityStateMask, won ? 3 : 2);
    const int rebuilding = startUpgrade(second.client);
    ASSERT_NE(rebuilding, 0);
    ASSERT_TRUE(second.client.advanceUntil([&] { return streets->state == "battle"; }, 12)) << streets->state;
    EXPECT_EQ(streets->attackers.size(), 1u);
    EXPECT_EQ(streets->humans.size(), 15u);
    EXPECT_TRUE(streets->vehicles.empty()) << "no helicopter over a battle";
    second.screen.shoot("raid_city_battle");
    // Once the battle's time is over, the next news of the city, the rebuilding called off, shows how it ended.
    first.sandbox.advanceClock(20);
    second.client.advance(21);
    NetController::GetInstance().netRequest(
        {.controller = "city", .action = "cancel", .params = {{"slot_id", rebuilding}}});
    const std::string result = won ? "razed" : "victory";
    ASSERT_TRUE(second.client.runUntil([&] { return streets->state == result; })) << streets->state;
    EXPECT_TRUE(streets->attackers.empty());
    EXPECT_EQ(streets->humans.size(), 15u) << "the soldiers stand on";
    second.screen.shoot("raid_city_" + result);

    // Scouts that the raider sends over the city fly through its streets. The defender's tower, raised meanwhile to
    // the level that tells march times, warns of them without the alarm and times their way on its page.
    second.client.activate();
    second.sandbox.setRecords(
        2, {{"building",
             {{std::to_string(City::current()->id()) + "." + std::to_string(kTowerSlot), {{"level", kTimesLevel}}}}}});
    ASSERT_TRUE(second.client.runUntil(
        [] { return City::current()->getBuildingAtSlot(kTowerSlot)->getLevel() == kTimesLevel; }));
    setNewPlayerShield(first.sandbox, 2, false);
    // The map hears that the shield is down before the raider's scouts are offered the city.
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    const Ref<WorldMapTile> target =
        WorldScene::GetInstance()->getWorldTileById(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    ASSERT_TRUE(target);
    // The raider has read the news of the day.
    Popup::CloseAll();
    WorldScene::GetInstance()->moveMapToTile(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    first.client.advance(0.5);
    tapTile(first.client, *target);
    first.client.advance(1);
    tapRadialButton(first.client, "Scout");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("scout_confirm_popup.rml"); }));
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isUncovered("btn_scout"); }));
    first.screen.tap("btn_scout");
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->type() == "scout"; }));
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isVisible("alert_btn") && second.screen.isUncovered("alert_btn") &&
               second.screen.text("alert_count") == "1";
    })) << "the tower's warning of the scouts";
    EXPECT_FALSE(second.screen.document(Watchtower::kAlertDocument)->IsClassSet("alarm")) << "scouts sound no alarm";
    second.screen.tap("alert_btn");
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isOpen("build_watchtower_upgrade.rml") && second.screen.isVisible("timer_div");
    })) << "the scouts' way, timed";
    EXPECT_FALSE(second.screen.isVisible("time_text"));
    second.screen.shoot("raid_watchtower_times");
    // A press that comes while a popup is still loading goes to that popup, as it does for a player, who presses
    // again.
    for (int press = 0; press < 5 && second.screen.isOpen("build_watchtower_upgrade.rml"); ++press) {
        second.screen.pressBack();
        (void)second.client.runUntil([&] { return !second.screen.isOpen("build_watchtower_upgrade.rml"); }, 3);
    }
    ASSERT_FALSE(second.screen.isOpen("build_watchtower_upgrade.rml"))
        << testing::PrintToString(second.screen.documents());
    first.client.activate();
    const double scoutsSent = first.sandbox.advanceClock(0);
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - scoutsSent) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }));
    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return !streets->scouts.empty(); })) << "a drone over the city";

    // The defender's reports tell who sent the scouts, from where; a tap leads to the raider's city on the map.
    first.client.activate();
    const std::string raider = Empire::current()->getName();
    second.client.activate();
    Popup::CloseAll();
    second.screen.tap("nav_mail");
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isOpen("mail_home.rml"); }));
    MailData& mail = MailData::GetInstance();
    ASSERT_TRUE(second.client.runUntil([&] { return mail.isMailboxLoaded() && !mail.isMailboxWorking(); }));
    second.screen.tap("reports");
    const auto scoutedRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : second.screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(raider + " scouted you") != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(second.client.runUntil([&] { return mail.getMailboxName() == "reports" && scoutedRow(); }));
    second.screen.tap(scoutedRow());
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isOpen("v_scouted_report.rml"); }));
    EXPECT_EQ(second.screen.text("scout_name"), raider);
    EXPECT_EQ(second.screen.text("scout_from"),
              WorldUtils::getCoordinateString(firstCity.province_id, firstCity.chunk_id, firstCity.tile_id));
    EXPECT_EQ(second.screen.text("subject_label"),
              "Scouts at " +
                  WorldUtils::getCoordinateString(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id));
    second.client.advance(0.5);
    second.screen.shoot("raid_scouted_report");
    second.screen.tap("scout_goto");
    ASSERT_TRUE(second.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
               centre->province_id == firstCity.province_id && centre->chunk_id == firstCity.chunk_id &&
               centre->tile_id == firstCity.tile_id;
    })) << "the map shows the raider's city";
    setNewPlayerShield(first.sandbox, 2, true);
    first.sandbox.holdClock(false);
}

/// The first player sends a raid and scouts at the second's city at once. The defender's tower warns of both, and its
/// page lists them in the order in which they arrive. The defender then pulls the tower down and finishes the work for
/// free: the warning goes with the tower, though both marches are still on their way.
TEST(RaidJourneyTest, TwoMarchesWaitOnTheTowersPageInTheOrderTheyArriveAndTheWarningGoesWithTheTower) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();
    const std::string towerKey = std::to_string(City::current()->id()) + "." + std::to_string(kTowerSlot);
    const auto tower = [] { return City::current()->getBuildingAtSlot(kTowerSlot); };
    second.sandbox.setRecords(
        2,
        {{"building", {{towerKey, {{"building_id", kTowerBuildingId}, {"level", kTimesLevel}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(second.client.runUntil([&] { return tower() && tower()->uid() == Building::kWatchtowerUid; }));
    ASSERT_TRUE(seesCityOnTheMap(second, firstCity, 1));
    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));

    // The raid and the scouts set out. The kingdom's time stands from here on: neither lands.
    setNewPlayerShield(first.sandbox, 2, false);
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    first.sandbox.holdClock();
    ASSERT_GT(sendRaidFromTheFormation(first, secondCity), 0);
    ASSERT_TRUE(followsAMarch(first.client));
    Popup::CloseAll();
    WorldScene::GetInstance()->moveMapToTile(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    first.client.advance(0.5);
    const Ref<WorldMapTile> target =
        WorldScene::GetInstance()->getWorldTileById(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    ASSERT_TRUE(target);
    tapTile(first.client, *target);
    first.client.advance(1);
    tapRadialButton(first.client, "Scout");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("scout_confirm_popup.rml"); }));
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isUncovered("btn_scout"); }));
    first.screen.tap("btn_scout");
    ASSERT_TRUE(first.client.runUntil([] { return Army::GetAll().size() == 2; }));
    double firstArrival = std::numeric_limits<double>::infinity();
    for (const Ref<Army>& march : Army::GetAll())
        firstArrival = std::min(firstArrival, march->dest_time());

    // The tower warns of both, and its page lists them, the one that arrives first at the top.
    second.client.activate();
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isVisible("alert_btn") && second.screen.isUncovered("alert_btn") &&
               second.screen.text("alert_count") == "2";
    })) << "the tower's warning of two marches";
    EXPECT_TRUE(second.screen.document(Watchtower::kAlertDocument)->IsClassSet("alarm")) << "one of them a raid";
    const std::vector<std::string> keys = Watchtower::AlertKeysForCity(City::current()->id());
    ASSERT_EQ(keys.size(), 2u);
    const Ref<WatchtowerAlert> top = Watchtower::AlertOf(City::current()->id(), keys[0]);
    const Ref<WatchtowerAlert> next = Watchtower::AlertOf(City::current()->id(), keys[1]);
    ASSERT_TRUE(top && next && top->dest_time() && next->dest_time());
    EXPECT_LT(*top->dest_time(), *next->dest_time());
    EXPECT_EQ(*top->dest_time(), firstArrival);
    second.screen.tap("alert_btn");
    ASSERT_TRUE(second.client.runUntil([&] {
        return second.screen.isOpen("build_watchtower_upgrade.rml") &&
               second.screen.visibleWithClass("time_bar").size() == 2;
    })) << "both marches, timed: "
        << strings::join(second.screen.documents(), ", ");
    second.screen.shoot("raid_watchtower_two_marches");
    Popup::CloseAll();
    closeAllNavDocuments();

    // The defender pulls the tower down; the work is short enough to finish for free, and the warning goes with it.
    ASSERT_TRUE(second.client.settle());
    CityScene::GetInstance()->clickTarget(kTowerSlot);
    ASSERT_TRUE(second.client.advanceUntil([&] { return second.screen.isVisible("demolish_btn"); }, 3))
        << strings::join(second.screen.documents(), ", ");
    second.screen.tap("demolish_btn");
    ASSERT_TRUE(second.client.advanceUntil([&] { return second.screen.isOpen("build_demolish_popup.rml"); }, 3));
    second.client.advance(0.5);
    second.screen.tap("ok");
    ASSERT_TRUE(second.client.runUntil([&] { return tower()->isDestroy() && !tower()->_expected(); }));
    EXPECT_TRUE(second.screen.isOpen(Watchtower::kAlertDocument)) << "the tower still stands while it comes down";
    Popup::CloseAll();
    closeAllNavDocuments();
    second.client.advance(0.4);
    CityScene::GetInstance()->clickTarget(kTowerSlot);
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isVisible("speedup_btn"); }));
    ASSERT_EQ(second.screen.text("speedup_btn"), localize("building_finish_free"));
    ASSERT_TRUE(second.client.advanceUntil([&] { return second.screen.isUncovered("speedup_btn"); }, 2));
    second.screen.tap("speedup_btn");
    ASSERT_TRUE(second.client.runUntil([&] { return tower()->building_id() == 0 && !tower()->_expected(); }));
    EXPECT_TRUE(second.client.runUntil([&] { return !second.screen.isOpen(Watchtower::kAlertDocument); }))
        << "no tower, no warning";
    first.client.activate();
    EXPECT_EQ(Army::GetAll().size(), 2u);
    for (const Ref<Army>& march : Army::GetAll())
        EXPECT_FALSE(march->isReturning()) << march->type() << " still on its way";
    setNewPlayerShield(first.sandbox, 2, true);
    first.sandbox.holdClock(false);
}

} // namespace
} // namespace veldrane
