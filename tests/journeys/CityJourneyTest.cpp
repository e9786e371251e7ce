#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/rules/flows/RequirementFlow.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace veldrane {
namespace {

class CityJourney : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    }

    static CityScene& city() { return *CityScene::GetInstance(); }
    void tap(int slot) { tapSlot(client, slot); }
    /// The pages that are open once a tap has had its time; they are closed again.
    std::vector<std::string> openedPages() {
        client.advance(0.4);
        std::vector<std::string> pages;
        for (const std::string& name : journey.screen.documents())
            if (UINavScene::GetInstance()->getDocumentInStack(name))
                pages.push_back(name);
        closeAllNavDocuments();
        client.advance(0.4);
        return pages;
    }

    Journey journey;
    TestClient& client = journey.client;
};

TEST_F(CityJourney, TapsOpenThePagesOfBuildingsAndPlots) {
    using Pages = std::vector<std::string>;
    tap(1);
    EXPECT_EQ(openedPages(), Pages{"build_stronghold_upgrade.rml"});
    tap(1);
    tap(1);
    EXPECT_EQ(openedPages(), Pages{"build_upgrade_page.rml"});
    tap(1);
    tap(11);
    EXPECT_EQ(openedPages(), Pages{"build_list.rml"});

    // The first extra town plot takes the shovel that every player starts with. The next one, which waits for the
    // stronghold's second level, takes two, which the player lacks, and its offer leads through the get-item notice to
    // the gold store; back returns to the city.
    const auto offerOf = [&](int slot) {
        city().moveToTarget(slot, 0);
        client.advance(0.3);
        tap(slot);
        EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible(BuildingPopups::kUnlockButton); }, 2));
        return journey.screen.text(BuildingPopups::kUnlockButton);
    };
    EXPECT_EQ(offerOf(19), "Unlock Urban Plot");
    journey.screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(19)->isExtraSlotLocked(); }));
    client.advance(0.4);
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBuildingAtSlot(1)->getLevel() == 2; }));
    client.advance(0.4);
    Popup::CloseAll();
    client.advance(0.4);
    EXPECT_EQ(offerOf(20), "Get Surveyor's Shovel");
    journey.screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen("msg_popup.rml"); }, 2));
    EXPECT_EQ(journey.screen.text("description"), "You need more of this: Surveyor's Shovel.");
    journey.screen.shoot("plot_get_item");
    journey.screen.tap("button_0");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 3 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(BuildingSlot::Get(20)->isExtraSlotLocked());
    // The stronghold stands at its first level again for the menus that follow.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBuildingAtSlot(1)->getLevel() == 1; }));

    // Where the server turns the contextual menus on, a tap on a building opens its menu beside it instead of a page.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"BuildingContextualFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("BuildingContextualFeature"); }));
    const auto menuOf = [&](int slot) {
        tap(slot);
        EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("menu_header"); }, 2));
        return journey.screen.childTexts("actions");
    };
    const auto button = [&](int position) {
        return journey.screen.document("v_building_context_menu.rml")
            ->GetElementById("actions")
            ->Children()
            .at(position);
    };
    const std::vector<std::string> idle = menuOf(1);
    ASSERT_EQ(idle.size(), 4U) << "the default, upgrade, speed-up and help places";
    EXPECT_EQ(idle[1], "Upgrade");
    EXPECT_EQ(idle[2], "") << "nothing to speed up or help while the stronghold stands idle";
    EXPECT_TRUE(button(1)->GetElementById("button")->IsClassSet("attention"));
    client.advance(0.3);
    journey.screen.shoot("city-context-menu");
    journey.screen.tap("menu_header");
    EXPECT_FALSE(journey.screen.isOpen("v_building_context_menu.rml"));
    EXPECT_EQ(openedPages(), Pages{"build_information_popup.rml"});

    menuOf(1);
    journey.screen.tap(button(0)->GetElementById("button"));
    EXPECT_EQ(openedPages(), Pages{"build_stronghold_upgrade.rml"});

    menuOf(1);
    journey.screen.tap(button(1)->GetElementById("button"));
    client.advance(0.4);
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBuildingAtSlot(1)->isInProgress(); }));
    closeAllNavDocuments();
    client.advance(0.4);

    // While the stronghold grows, its menu shows the work and offers the free speed-up, which finishes it at once.
    const int level = City::current()->getBuildingAtSlot(1)->getLevel();
    const std::vector<std::string> busy = menuOf(1);
    EXPECT_TRUE(journey.screen.isVisible("work"));
    EXPECT_EQ(busy[1], "");
    EXPECT_EQ(busy[2], "Free");
    journey.screen.tap(button(2)->GetElementById("button"));
    ASSERT_TRUE(client.runUntil([&] { return City::current()->getBuildingAtSlot(1)->getLevel() == level + 1; }));
    EXPECT_TRUE(journey.screen.isOpen("v_building_context_menu.rml")) << "the menu stays for the next step";
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("ok"); }, 2)) << "the level's news";
    journey.screen.tap("ok");
    client.advance(0.3);

    // The header opens the information of the level just reached.
    journey.screen.tap("menu_header");
    EXPECT_EQ(openedPages(), Pages{"build_information_popup.rml"});
    EXPECT_FALSE(journey.screen.isOpen("v_building_context_menu.rml"));

    // A farm's upgrade is called off from the farm's own page, which the menu opens while it works. The icons down the
    // city's left side stand over the farm, so the player brings it to the middle first.
    city().moveToTarget(21, 0);
    client.advance(0.2);
    menuOf(21);
    journey.screen.tap(button(1)->GetElementById("button"));
    client.advance(0.4);
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBuildingAtSlot(21)->isInProgress(); }));
    closeAllNavDocuments();
    client.advance(0.4);
    menuOf(21);
    journey.screen.tap(button(0)->GetElementById("button"));
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("cancel_btn"); }, 2));
    journey.screen.tap("cancel_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen("build_twobtn_popup.rml"); }, 2));
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !City::current()->getBuildingAtSlot(21)->isInProgress(); }));
    EXPECT_EQ(City::current()->getBuildingAtSlot(21)->getLevel(), 1);

    // The wheel zooms the city in and closes the menu that stood open, a trackpad's pinch zooms it out, and two fingers
    // that spread apart zoom it in again.
    closeAllNavDocuments();
    city().moveToTarget(1, 0);
    client.advance(0.4);
    menuOf(1);
    input::Input& fingers = input::Input::GetInstance();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    // Below the menu, over the river, where no document stands.
    const PointF river = ZRGraphics::windowToDevice({frame.w / 2, frame.h * 0.68F});
    const auto zoomsBy = [&](const std::function<void()>& gesture) {
        const double before = city().getCamera()->getOrthoZoomFactor();
        gesture();
        if (!client.runUntil([&] { return city().getCamera()->getOrthoZoomFactor() != before; }, 5))
            return 0.0;
        client.advance(0.5);
        return city().getCamera()->getOrthoZoomFactor() - before;
    };
    EXPECT_LT(zoomsBy([&] { fingers.scroll(river, {0, 1}); }), 0) << "the wheel";
    EXPECT_FALSE(journey.screen.isOpen("v_building_context_menu.rml"));
    EXPECT_GT(zoomsBy([&] { fingers.magnify(river, -0.3); }), 0) << "the pinch";
    EXPECT_LT(zoomsBy([&] {
                  const PointF apart{40, 0};
                  fingers.touchDown(river - apart, 0);
                  fingers.touchDown(river + apart, 1);
                  client.frame();
                  fingers.touchMove(river - apart * 3, 0);
                  fingers.touchMove(river + apart * 3, 1);
                  client.frame();
                  fingers.touchUp(river + apart * 3, 1);
                  fingers.touchUp(river - apart * 3, 0);
              }),
              0)
        << "two fingers";
}

/// A tap on a resource of the bar at the top offers the items that hold it; one used fills the city's stores.
TEST_F(CityJourney, ATapOnAResourceOffersItsItemsAndOneUsedFillsTheStores) {
    Screen& screen = journey.screen;
    const double wood = City::current()->getResourceByUID("cur_wood");
    ASSERT_TRUE(screen.isVisible("nav_cur_wood"));
    screen.tap("nav_cur_wood");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("resource_selection_page.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_wood_1k"); }))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("resource_selection_wood");
    screen.tap("use_btn_pi_wood_1k");
    EXPECT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_wood") >= wood + 1000; }));
}

/// The idle rows of the timer bar lead to the work that they wait for: without an academy the research row offers to
/// build one, and without barracks the training row does the same.
TEST_F(CityJourney, TheIdleTimerRowsOfferToBuildTheAcademyAndTheBarracks) {
    Screen& screen = journey.screen;
    const auto rowOf = [&](const std::string& text) {
        for (int row = 1; row <= 6; ++row) {
            if (screen.isVisible(fmt::format("timer_{}", row)) &&
                screen.text(fmt::format("timer_{}/timer_text", row)) == text)
                return row;
        }
        return 0;
    };
    const std::pair<std::string, std::string> rows[] = {{"No research", "Academy"}, {"No training", "Barracks"}};
    for (const auto& [text, building] : rows) {
        int row = 0;
        ASSERT_TRUE(client.runUntil([&] { return (row = rowOf(text)) > 0; })) << screen.text("timers");
        screen.tap(fmt::format("timer_button_{}", row));
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_new_building_page.rml"); }))
            << testing::PrintToString(screen.documents());
        EXPECT_TRUE(client.runUntil([&] { return screen.text("top_title") == building; })) << screen.text("top_title");
        client.frames(2);
        screen.shoot("idle_row_" + building);
        closeAllNavDocuments();
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_new_building_page.rml"); }));
        client.advance(0.4);
    }
}

/// With every town plot built on, the idle research row's way to an academy leads to the extra town plot that can be
/// unlocked, whose popup offers it.
TEST_F(CityJourney, WithTheTownFullTheIdleResearchRowOffersThePlotToUnlock) {
    Screen& screen = journey.screen;
    constexpr int kLivingQuarters = 7;
    Value filled = Value::map();
    for (int slot = 11; slot <= 18; ++slot) {
        if (!City::current()->getBuildingAtSlot(slot))
            filled.set(Key("1." + std::to_string(slot)), {{"building_id", kLivingQuarters}, {"level", 1}});
    }
    ASSERT_FALSE(filled.empty());
    journey.sandbox.setRecords(User::current()->id(), {{"building", filled}});
    ASSERT_TRUE(client.runUntil([] {
        for (int slot = 11; slot <= 18; ++slot) {
            if (!City::current()->getBuildingAtSlot(slot))
                return false;
        }
        return true;
    }));
    ASSERT_FALSE(City::current()->findEmptySlot("building_c_urban_academy"));

    int row = 0;
    ASSERT_TRUE(client.runUntil([&] {
        for (row = 1; row <= 6; ++row) {
            if (screen.isVisible(fmt::format("timer_{}", row)) &&
                screen.text(fmt::format("timer_{}/timer_text", row)) == "No research")
                return true;
        }
        return false;
    })) << screen.text("timers");
    screen.tap(fmt::format("timer_button_{}", row));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(BuildingPopups::kUnlockButton); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text(BuildingPopups::kUnlockButton), "Unlock Urban Plot");
    EXPECT_FALSE(screen.isOpen("build_new_building_page.rml")) << "no free plot to build on";
    client.frames(2);
    screen.shoot("idle_row_town_full");
    screen.tap(BuildingPopups::kUnlockButton);
    EXPECT_TRUE(client.runUntil([] { return !BuildingSlot::Get(19)->isExtraSlotLocked(); }));
}

TEST_F(CityJourney, AMissingLevelLeadsToTheBuildingAndItsUpgrade) {
    RequirementFlow::RequireBuilding("building_u_stronghold", 2);
    ASSERT_TRUE(client.advanceUntil([] { return bool(city().handSpriteNode()); }));
    client.advance(1.5);
    tap(1);
    EXPECT_FALSE(city().handSpriteNode());
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3));
}

TEST_F(CityJourney, NotesLeadToTheBuildingThatTheyName) {
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    int delivered = 1700000000;
    const auto note = [&](std::string_view data) {
        ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        platform::PushService::GetInstance().deliverNotification(
            {{"qd", {{"uid", "pushnote_city_advice"}, {"delivered", ++delivered}, {"data", std::string(data)}}}});
        center.post(platform::notifications::kApplicationActive);
    };
    const auto slotOf = [](std::string_view uid) {
        for (const auto& [slot, building] : City::current()->allBuildings())
            if (building->getUID() == uid)
                return building->slot();
        return 0;
    };

    // The note's data names the place alone. For all the buildings it is the first one that stands.
    note(R"({"uid":"BuildingGotoDestination"})");
    ASSERT_TRUE(client.runUntil([] { return bool(city().handSpriteNode()); }));
    client.advance(1.5);
    tap(slotOf("building_u_stronghold"));
    EXPECT_FALSE(city().handSpriteNode());
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3));
    closeAllNavDocuments();
    client.advance(0.4);

    note(R"({"uid":"building_c_rural_farm"})");
    ASSERT_TRUE(client.runUntil([] { return bool(city().handSpriteNode()); }));
    client.advance(1.5);
    tap(slotOf("building_c_rural_farm"));
    EXPECT_FALSE(city().handSpriteNode());
    client.advance(0.4);
    closeAllNavDocuments();
    client.advance(0.4);

    // With an action the note asks for the highest building that can take it: an upgrade leads to its upgrade page.
    note(R"({"uid":"BuildingGotoDestination","action":"upgrade"})");
    ASSERT_TRUE(client.runUntil([] { return bool(city().handSpriteNode()); }));
    client.advance(1.5);
    tap(slotOf("building_u_stronghold"));
    EXPECT_FALSE(city().handSpriteNode());
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3));
    closeAllNavDocuments();
    client.advance(0.4);

    // Clearing asks for an obstacle. The fallen rocks wait for a higher stronghold before they can go, but they are
    // the one obstacle that stands, so the hand points at them; a tap on them offers to clear them, and says what
    // that still takes.
    note(R"({"uid":"BuildingGotoDestination","action":"clear"})");
    ASSERT_TRUE(client.runUntil([] { return bool(city().handSpriteNode()); }));
    EXPECT_FALSE(journey.screen.isOpen("msg_popup.rml")) << "a standing obstacle was not found";
    client.advance(1.5);
    const int rocks = slotOf("building_u_fallen_rocks");
    ASSERT_NE(rocks, 0);
    EXPECT_EQ(city().handSpriteNode()->getPosition().x, city().getRenderSlotById(rocks)->getPosition().x)
        << "the hand points elsewhere";
    city().moveToTarget(rocks, 0);
    client.advance(0.3);
    tap(rocks);
    EXPECT_TRUE(client.advanceUntil([] { return !city().handSpriteNode(); }, 2));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(BuildingPopups::kClearObstacle); }));
    EXPECT_TRUE(journey.screen.hasClass(BuildingPopups::kClearButton, "disabled")) << "the stronghold is too low";
    Popup::CloseAll();
    client.advance(0.4);

    // Nothing is being built, so no building can be sped up: the player is told so, and nothing points anywhere.
    client.allowLog("action: speed_up is not supported!");
    note(R"({"uid":"BuildingGotoDestination","action":"speed_up"})");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("msg_popup.rml"); }));
    EXPECT_NE(journey.screen.text("description").find("No building of your city is ready for that."),
              std::string::npos);
    EXPECT_FALSE(city().handSpriteNode());
    Popup::CloseAll();
    client.advance(0.4);

    // An upgrade of a building that the city lacks, and that nothing in it becomes, leads to building it: the hand
    // points at a free plot of its kind, and the plot opens the list of buildings at the one that was named.
    constexpr std::string_view kAcademy = "building_c_urban_academy";
    ASSERT_EQ(slotOf(kAcademy), 0) << "the city has an academy already";
    const std::optional<int> plot = City::current()->findEmptySlot(kAcademy);
    ASSERT_TRUE(plot);
    note(R"({"uid":"building_c_urban_academy","action":"upgrade"})");
    ASSERT_TRUE(client.runUntil([] { return bool(city().handSpriteNode()); }));
    client.advance(1.5);
    EXPECT_EQ(city().handSpriteNode()->getPosition().x, city().getRenderSlotById(*plot)->getPosition().x)
        << "the hand points elsewhere than the free plot";
    city().moveToTarget(*plot, 0);
    client.advance(0.3);
    tap(*plot);
    EXPECT_TRUE(client.advanceUntil([] { return !city().handSpriteNode(); }, 2));
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible(std::string(kAcademy)); }, 3))
        << testing::PrintToString(journey.screen.documents());
    closeAllNavDocuments();
    client.advance(0.4);

    // A building whose only plot is taken, with no plot to unlock for it, cannot be built: the player is told so.
    note(R"({"uid":"building_u_stronghold","action":"build"})");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("msg_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("unlock_slot_no_unlockable_slot"));
    EXPECT_FALSE(city().handSpriteNode());
}

TEST_F(CityJourney, TwoBuildingsChangePlacesThroughTheServer) {
    const std::string farm = city().getRenderSlotById(21)->uid;
    // The icons down the city's left side stand over these slots, so the player brings them to the middle first.
    city().moveToTarget(21, 0);
    client.advance(0.2);
    city().beginBuildingEditMode();
    tap(21);
    tap(22);
    client.advance(0.5);
    journey.screen.tap("accept");
    ASSERT_TRUE(client.runUntil([&] { return city().getRenderSlotById(22)->uid == farm; }));
    EXPECT_NE(city().getRenderSlotById(21)->uid, farm);
    EXPECT_EQ(city().getFlickerColor(22), ColorB(110, 110, 110));
}

/// Moving buildings from the More menu: the city says why a plot or a building cannot take part, and a move that the
/// server refuses leaves both buildings where they stood, ready for the next choice.
TEST_F(CityJourney, MovingBuildingsSaysWhatCannotMoveAndAMoveTheServerRefusesLeavesTheCityAsItWas) {
    Screen& screen = journey.screen;
    // A second farm, of the same level as the first.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.24", {{"building_id", 3}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return city().getRenderSlotById(24)->uid == "building_c_rural_farm"; }));
    // The second farm completes a quest, whose news passes first.
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(client.advanceUntil(
        [&] {
            const Ref<UIDocument> toast = screen.document(Toasts::kDocument);
            return !toast || !toast->IsShown();
        },
        30));
    Popup::CloseAll();
    ASSERT_TRUE(showsSoon(client, screen, "nav_more"));
    screen.tap("nav_more");
    ASSERT_TRUE(showsSoon(client, screen, "more_edit_city"));
    screen.tap("more_edit_city");
    ASSERT_TRUE(client.runUntil([&] { return city().inBuildingEditMode(); }));
    client.advance(0.5);

    // Each plot is brought to the middle before the tap, clear of the display's pieces.
    const auto tapAt = [&](int slot) {
        city().moveToTarget(slot, 0);
        client.advance(0.2);
        tap(slot);
    };
    const auto refusal = [&](int slot) {
        tapAt(slot);
        if (!client.runUntil([&] { return screen.isOpen("error_popup.rml"); }))
            return std::string("no refusal");
        const std::string said = screen.text("title") + ": " + screen.text("description");
        screen.tap("ok");
        EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
        client.advance(0.3);
        return said;
    };
    EXPECT_EQ(refusal(25), "Empty Plot: First choose the building that you want to move.");
    EXPECT_EQ(refusal(1), "Fixed in Place: This building cannot be moved.");
    EXPECT_EQ(refusal(19), "Not Now: This plot has not been unlocked yet.");
    // With the farm chosen, a town plot and the other farm are no places for it.
    tapAt(21);
    client.advance(0.3);
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    EXPECT_EQ(refusal(11), "Wrong Place: Town buildings stay inside the walls, and country buildings outside.");
    EXPECT_EQ(refusal(24), "Nothing to Gain: These two buildings are of the same kind and level.");
    client.frames(3);
    screen.shoot("edit_mode_refused");

    // The move to the log camp's plot: the server refuses it, and both stay.
    const std::string farm = city().getRenderSlotById(21)->uid;
    const std::string logs = city().getRenderSlotById(22)->uid;
    journey.sandbox.fail({.match = "inventory/use_building_move", .count = 1});
    tapAt(22);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("accept"); }));
    EXPECT_EQ(screen.text("title"), "Move Building");
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_building_move") == 1; }));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(city().getRenderSlotById(21)->uid, farm);
    EXPECT_EQ(city().getRenderSlotById(22)->uid, logs);
    EXPECT_EQ(City::current()->getBuildingAtSlot(21)->uid(), farm);
    Popup::CloseAll();
    client.advance(0.5);
    EXPECT_TRUE(city().inBuildingEditMode()) << "the player may choose again";

    // The farm stays chosen: asked again, the server moves them.
    tapAt(22);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("accept"); }));
    screen.tap("accept");
    EXPECT_TRUE(client.runUntil([&] { return city().getRenderSlotById(22)->uid == farm; }));
}

} // namespace
} // namespace veldrane
