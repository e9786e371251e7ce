#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "sandbox/game/GameServer.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

constexpr int kPlot = 44;
constexpr std::string_view kObservatory = "building_u_observatory";
constexpr std::string_view kArt = "bld_observatory.xml";

Ref<RenderBuilding> plot() {
    return CityScene::GetInstance()->getRenderSlotById(kPlot);
}

Ref<scenegraph::CompositeSprite> art() {
    const Ref<RenderBuilding> building = plot();
    const Ref<CompositeBuildingView> view = building ? building->getView().as<CompositeBuildingView>() : nullptr;
    return view ? view->getComposite() : nullptr;
}

/// Whether the plot draws the observatory's own art in that tint.
bool drawnIn(const ColorB& tint) {
    return plot() && plot()->getResource() == kArt && art() && art()->getTint() == tint;
}

Ref<SyncedBuilding> standing() {
    return City::current()->getBuildingAtSlot(kPlot);
}

/// The observatory's plot shows the building faded from the start, long before it can be built; once the stronghold
/// stands at the level that it asks for, the plot shows it ready to build, and a tap on it builds it there.
TEST(CityArtJourney, TheObservatorysPlotShowsItEarlyThenReadyToBuildAndATapBuildsIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_EQ(City::current()->getBuildingAtSlot(1)->getLevel(), 1);

    ASSERT_TRUE(client.runUntil([] { return drawnIn(ColorB(50, 50, 50, 150)); }))
        << "the faded tint of a building that shows before it can be built";
    EXPECT_FALSE(standing());
    CityScene::GetInstance()->moveToTarget(kPlot, 0);
    client.frames(3);
    screen.shoot("observatory_shown_early");

    // The stronghold reaches its second level: the observatory is drawn ready to build.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBuildingAtSlot(1)->getLevel() == 2; }));
    ASSERT_TRUE(client.runUntil([] { return drawnIn(ColorB(255, 255, 255, 200)); }))
        << "the tint of a building that can be built now";
    Popup::CloseAll();
    client.advance(0.4);
    CityScene::GetInstance()->moveToTarget(kPlot, 0);
    client.frames(3);
    screen.shoot("observatory_ready_to_build");

    // A tap on the plot offers the one building that it takes; building it starts the work there.
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isVisible("upgrade_btn"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && !screen.isOpen("build_list.rml") &&
            !screen.isOpen("build_new_building_page.rml")) {
            Popup::CloseAll();
            CityScene::GetInstance()->moveToTarget(kPlot, 0);
            client.frame();
            tapSlot(client, kPlot);
            client.advance(0.5);
        }
        if (screen.isVisible(kObservatory))
            screen.tap(kObservatory);
        return false;
    })) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.text("upgrade_btn").starts_with("Build")) << screen.text("upgrade_btn");
    screen.shoot("observatory_build_page");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return standing() && standing()->uid() == kObservatory; }));
    journey.sandbox.advanceClockPast(standing()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([] { return standing()->getLevel() == 1 && !standing()->isInProgress(); }));
    ASSERT_TRUE(client.runUntil([] { return plot()->getResource() == kArt && art()->getTint().a == 255; }))
        << "a building that stands is drawn in full";
    ASSERT_TRUE(client.settle());
    CityScene::GetInstance()->moveToTarget(kPlot, 0);
    client.frames(3);
    screen.shoot("observatory_built");
}

/// Whether the art of the building at that plot has that state switched on.
bool shows(int slot, std::string_view state) {
    const Ref<RenderBuilding> building = CityScene::GetInstance()->getRenderSlotById(slot);
    const Ref<CompositeBuildingView> view = building ? building->getView().as<CompositeBuildingView>() : nullptr;
    return view && view->getComposite()->isStateOn(state);
}

/// The treasury shows over its roof what its deposit is doing: a coin while it takes one, an hourglass while one runs,
/// a chest once it can be collected.
TEST(CityArtJourney, TheTreasuryShowsWhetherItTakesADepositRunsOneOrHasOneToCollect) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    const std::int64_t user = User::current()->id();
    constexpr int kTreasury = 45;
    journey.sandbox.setRecords(user, {{"building", {{"1.45", {{"building_id", 16}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return shows(kTreasury, "cd_invest"); }));

    journey.sandbox.setRecords(user, {{"cityinvestment",
                                       {{"1.1",
                                         {{"cd_id", 1},
                                          {"completion_ts", serverTime() + 600},
                                          {"deposit_items", Value{{"cur_favor", 500}}},
                                          {"vested_items", Value{{"cur_favor", 550}}}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return shows(kTreasury, "cd_inprogress"); }));
    EXPECT_FALSE(shows(kTreasury, "cd_invest"));
    EXPECT_FALSE(shows(kTreasury, "cd_collect"));
    CityScene::GetInstance()->moveToTarget(kTreasury, 0);
    client.frames(3);
    journey.screen.shoot("treasury_deposit_runs");

    journey.sandbox.advanceClock(600 + 5);
    ASSERT_TRUE(client.runUntil([&] { return shows(kTreasury, "cd_collect"); }));
    EXPECT_FALSE(shows(kTreasury, "cd_inprogress"));
    client.frames(3);
    journey.screen.shoot("treasury_deposit_to_collect");
}

/// A new city's black market opens its stall while the city market runs, once the market is on in the kingdom; in the
/// market's last hour the stall says that it closes soon. A tap on it opens its page.
TEST(CityArtJourney, TheBlackMarketOpensWithTheCityMarketAndSaysWhenItClosesSoon) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    constexpr int kMarket = 46;
    const auto market = [] { return City::current()->getBuildingAtSlot(kMarket); };
    ASSERT_TRUE(client.runUntil([&] { return market() && market()->uid() == "building_u_black_market"; }))
        << "a new city is given its black market";
    ASSERT_TRUE(
        client.runUntil([] { return bool(GameEventSolo::GetFirstRunningEvent(GameEvents::kIsCityMarketEvent)); }));
    client.advance(2);
    EXPECT_FALSE(shows(kMarket, "open")) << "the stall stays shut while the kingdom has no black market";

    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"BlackMarketFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return shows(kMarket, "open"); }));
    EXPECT_FALSE(shows(kMarket, "endingsoon"));
    CityScene::GetInstance()->moveToTarget(kMarket, 0);
    client.frames(3);
    screen.shoot("black_market_open");

    // The market has half an hour left.
    journey.sandbox.setRecords(user, {{"GameEventSolo", {{"1", {{"end_ts", std::floor(serverTime()) + 1800}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return shows(kMarket, "endingsoon"); }));
    EXPECT_TRUE(shows(kMarket, "open")) << "the stall stays open until the market ends";
    client.frames(3);
    screen.shoot("black_market_closes_soon");

    Popup::CloseAll();
    tapSlot(client, kMarket);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_build_city_market_upgrade.rml"); }))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("black_market_page");
}

/// A new city's prison shows a captive over its gate while it holds a hero taken at the city's walls, and no longer
/// once the hero has left it. A tap on it opens its page.
TEST(CityArtJourney, ThePrisonShowsACaptiveWhileItHoldsOne) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kPrison = 48;
    const auto prison = [] { return City::current()->getBuildingAtSlot(kPrison); };
    ASSERT_TRUE(client.runUntil([&] { return prison() && prison()->uid() == "building_c_urban_prison"; }))
        << "a new city is given its prison";
    client.advance(1);
    EXPECT_FALSE(shows(kPrison, "CapturedPrisoner"));

    // A bot's hero, repelled at the walls, is held in this city.
    const std::int64_t bot = sandbox::GameServer::kFirstBotId;
    const std::string cell = std::to_string(City::current()->id()) + "." + std::to_string(bot) + ".1.1";
    journey.sandbox.setRecords(bot, {{"hero", {{"1", {{"status", Hero::CAPTURED}, {"captor_name", "Me"}}}}}});
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"captured_hero",
          {{cell, {{"name", "hero_sela_name"}, {"owner", Value{{"name", "Warden Osk"}}}, {"army_id", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return shows(kPrison, "CapturedPrisoner"); }));
    CityScene::GetInstance()->moveToTarget(kPrison, 0);
    client.frames(3);
    screen.shoot("prison_holds_a_captive");

    // The captive leaves the prison.
    journey.sandbox.setRecords(User::current()->id(), {{"captured_hero", {{cell, false}}}});
    ASSERT_TRUE(client.runUntil([&] { return !shows(kPrison, "CapturedPrisoner"); }));

    Popup::CloseAll();
    tapSlot(client, kPrison);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_prison_upgrade.rml"); }))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("prison_page");
}

/// A new city's altar lights its flame while an offering's blessing runs; the city shows it when the player comes back
/// to it, and no longer once the blessing has ended. A tap on it opens its page.
TEST(CityArtJourney, TheAltarBurnsWhileAnOfferingsBlessingRuns) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kAltar = 49;
    const auto altar = [] { return City::current()->getBuildingAtSlot(kAltar); };
    ASSERT_TRUE(client.runUntil([&] { return altar() && altar()->uid() == "building_c_urban_altar"; }))
        << "a new city is given its altar";
    EXPECT_FALSE(shows(kAltar, "Active"));

    const FavorItem& offering = *FavorItem::GetByUID("pi_altar_offering");
    const std::string id = std::to_string(offering.id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{id, {{"item_id", offering.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return offering.getCount() == 1; }));
    ItemUse::requestUse(offering.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return bool(CityBuff::GetBuffInType("Altar")); }));
    EXPECT_EQ(offering.getCount(), 0);

    // Back from the map, the city shows the flame.
    const auto switchScene = [&](std::string_view to) {
        Popup::CloseAll();
        if (!client.settle())
            return false;
        screen.tap("nav_scene");
        const bool switched = client.runUntil([&] { return SceneManager::GetInstance().getActiveSceneName() == to; });
        EXPECT_TRUE(switched) << testing::PrintToString(screen.documents()) << " "
                              << SceneManager::GetInstance().getActiveSceneName().value_or("");
        return switched && client.settle();
    };
    ASSERT_TRUE(switchScene("Field"));
    ASSERT_TRUE(switchScene("City"));
    ASSERT_TRUE(client.runUntil([&] { return shows(kAltar, "Active"); }));
    CityScene::GetInstance()->moveToTarget(kAltar, 0);
    client.frames(3);
    screen.shoot("altar_burning");

    // The blessing ends.
    journey.sandbox.advanceClock(3600 + 5);
    ASSERT_TRUE(client.runUntil([] { return !CityBuff::GetBuffInType("Altar"); }));
    ASSERT_TRUE(switchScene("Field"));
    ASSERT_TRUE(switchScene("City"));
    ASSERT_TRUE(client.runUntil([&] { return !shows(kAltar, "Active"); }));

    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isOpen("build_altar_upgrade.rml"))
            return true;
        Popup::CloseAll();
        CityScene::GetInstance()->moveToTarget(kAltar, 0);
        client.frame();
        tapSlot(client, kAltar);
        client.advance(0.5);
        return false;
    })) << testing::PrintToString(screen.documents())
        << " " << screen.text("title") << " / " << screen.text("description") << " "
        << SceneManager::GetInstance().getActiveSceneName().value_or("");
    client.frames(3);
    screen.shoot("altar_page");
}

} // namespace
} // namespace veldrane
