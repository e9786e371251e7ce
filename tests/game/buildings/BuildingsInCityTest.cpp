/*
 * Plays through building screens in a live city scene: go-to links, plot unlocking, the building
 * menu, upgrades, clearing and pointers. A test syncs the state it needs, acts by a tap or a
 * direct call, and lets the scene settle before it looks at the screen. Taps land at screen
 * positions, so the camera has to bring a building into view first, and open popups have to be
 * closed before the city is tapped again. Results are read from the open documents, the marked
 * elements and the parameters of the requests sent. Features are off unless a test turns them on,
 * which decides whether a tap opens the menu or the building's page.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/buildings/goto/BuildingGotoDestination.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUiUtils.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

// Adds taps that wait for their effect to the city scene. Helpers that settle are for steps whose
// result is on screen; a bare screen.tap() is enough where just the request is read.
class BuildingsInCity : public CitySceneFixture {
protected:
    static constexpr const char* kMenu = "v_building_context_menu.rml";

    static bool inCity() { return SceneManager::GetInstance().getActiveSceneName() == "City"; }
    static void go(std::string_view uid, const char* action) {
        BuildingGotoDestination().go(uid, {{"action", action}}, {});
    }

    // Advances time far enough for camera moves and opening or closing documents to end. Looking
    // earlier could catch a screen halfway.
    void settle() { client.advance(1.2); }
    // Brings the building into view, then taps it. The slot must hold a building, because at(slot)
    // is dereferenced; for an empty plot call tap() after moving the camera in another way.
    void visit(int slot) {
        scene().moveBuildingIntoScreen(*at(slot));
        tap(slot);
        settle();
    }
    void press(std::string_view id) {
        screen.tap(id);
        settle();
    }
    // Positions count from 1, so position 3 is the child at index 2. The buttons depend on the
    // building's state, so the same position can mean another action after a sync.
    void pressMenuButton(int position) {
        screen.tap(screen.find("actions")->Children().at(position - 1));
        settle();
    }
    // Tells whether a go-to has drawn attention to the element. An element that is not on screen
    // counts as unmarked instead of failing.
    bool isMarked(std::string_view id) const {
        const Ref<rml::Element> element = screen.find(id);
        return element && hasFlickerOnElement(element->GetOwnerDocument(), id);
    }
};

TEST_F(BuildingsInCity, AGoToLeadsToAFreePlotAndTheBuildReturnsToTheCity) {
    // The go-to only moves the player to a free rural plot and remembers the goal. The goal shows
    // up again after the tap, as a mark on the mine among the buildings on offer.
    go("building_c_rural_mine", "build");
    settle();
    tap(23);
    settle();
    EXPECT_TRUE(isMarked("building_c_rural_mine"));
    press("building_c_rural_mine");
    press("upgrade_btn");

    EXPECT_EQ(request("city/build").params["slot_id"].integer(), 23);
    EXPECT_TRUE(inCity());
    EXPECT_EQ(shown(23).uid, "building_c_rural_mine");
}

TEST_F(BuildingsInCity, AGoToLeadsToTheUpgradeButton) {
    go(kQuarry, "Upgrade");
    settle();
    tap(22);
    settle();
    EXPECT_TRUE(isMarked("upgrade_btn"));
    // Two pages use the same button id: the first press goes from the building's page to the
    // upgrade page, the second sends the request.
    press("upgrade_btn");
    press("upgrade_btn");
    EXPECT_EQ(request("city/upgrade").params["slot_id"].integer(), 22);
    EXPECT_TRUE(inCity());

    // No obstacle stands in the city at this point, so a general "clear" has no goal and explains
    // that instead of moving the camera.
    go(BuildingGotoDestination::kGenericUid, "clear");
    EXPECT_EQ(screen.text("description"), localize("goto_no_building_uid"));
}

/// Clearing leads to the rocks, whose tap offers to clear them: what it takes is ticked or crossed, and Clear goes
/// out only while nothing is missing.
TEST_F(BuildingsInCity, AClearingGoToLeadsToTheRocksWhoseTapOffersToClearThem) {
    constexpr int kRocks = 92;
    constexpr std::string_view kFallenRocks = "building_u_fallen_rocks";
    // Reads the icons afresh on each call, since the popup is closed and opened again between the
    // cases.
    const auto marks = [this] {
        std::vector<std::string> shown;
        for (const Ref<rml::Element>& row : screen.find("needs")->Children())
            shown.push_back(Subtree(row).find("mark")->GetAttribute("src"));
        return shown;
    };
    // The wood is enough but the stronghold is too low, so that one need fails while the other is
    // met.
    syncBuilding(1, kStronghold, 1);
    syncResource("cur_wood", 1000);
    syncBuilding(kRocks, kFallenRocks, 1);
    settle();
    go(BuildingGotoDestination::kGenericUid, "clear");
    settle();
    ASSERT_TRUE(scene().handSpriteNode()) << "the rocks are not pointed at";
    // The hand has to point at the rocks themselves, so its horizontal position is compared with
    // theirs.
    EXPECT_EQ(scene().handSpriteNode()->getPosition().x, shown(kRocks).getPosition().x);
    visit(kRocks);
    ASSERT_TRUE(screen.isOpen(BuildingPopups::kClearObstacle)) << "a tap on the rocks offers no clearing";
    EXPECT_EQ(screen.text("name"), localize("building_u_fallen_rocks_display_name"));
    EXPECT_THAT(marks(), testing::ElementsAre("icon_cross.svg", "icon_check.svg")) << "the stronghold, then the wood";
    EXPECT_TRUE(screen.hasClass(BuildingPopups::kClearButton, "disabled"));
    // The button is pressed although it looks disabled: the class alone would not prove that the
    // request is held back.
    press(BuildingPopups::kClearButton);
    EXPECT_EQ(client.server().count("city/clear_city_object"), 0) << "cleared with the stronghold too low";
    screen.shoot("clear_obstacle_refused");
    Popup::CloseAll();
    settle();

    // The opposite case: level 2 satisfies the stronghold need that level 1 did not, while 400
    // wood is too little.
    syncBuilding(1, kStronghold, 2);
    syncResource("cur_wood", 400);
    settle();
    // Closes whatever the sync may have brought up, so that the next tap reaches the rocks.
    Popup::CloseAll();
    settle();
    visit(kRocks);
    EXPECT_THAT(marks(), testing::ElementsAre("icon_check.svg", "icon_cross.svg"));
    EXPECT_TRUE(screen.hasClass(BuildingPopups::kClearButton, "disabled"));
    Popup::CloseAll();
    settle();

    // Now both needs are met at once, which is the one case where the button is enabled and the
    // request goes out.
    syncResource("cur_wood", 1000);
    visit(kRocks);
    EXPECT_FALSE(screen.hasClass(BuildingPopups::kClearButton, "disabled"));
    press(BuildingPopups::kClearButton);
    EXPECT_EQ(request("city/clear_city_object").params["slot"].integer(), kRocks);
    EXPECT_FALSE(screen.isOpen(BuildingPopups::kClearObstacle));

    // What is left is bare ground, where nothing is built: a tap there opens nothing.
    syncRecord("building", at(kRocks)->key(), {{"building_id", 0}, {"level", 0}});
    settle();
    // The cleared slot still has its record, with building id 0, so it is drawn as bare ground and
    // visit() can still move to it.
    EXPECT_EQ(shown(kRocks).getResource(), "bld_ground_cleared.xml");
    // Comparing the whole list of documents catches anything that opens, not just the clearing
    // popup.
    const std::vector<std::string> before = screen.documents();
    visit(kRocks);
    EXPECT_EQ(screen.documents(), before) << "a tap on the cleared ground opened something";
}

TEST_F(BuildingsInCity, AGoToLeadsToALockedPlotWhenNoneIsFree) {
    setFeature("NewBuildingPlot2Feature");
    own("pi_hephaestus_shovel", 1);
    // Fills all eight urban plots, 11 to 18, so that the go-to has to fall back on locked plot 19.
    for (int slot = 11; slot <= 18; ++slot)
        syncBuilding(slot, "building_c_urban_livingquarters", 1);
    go(kBarracks, "build");
    settle();
    tap(19);
    settle();
    EXPECT_TRUE(isMarked("unlock_btn"));
    screen.tap("unlock_btn");
    const Value params = request("inventory/unlock_city_slot").params;
    EXPECT_EQ(params["slot_id"].integer(), 19);
    EXPECT_EQ(params["count"].integer(), 1);
}

TEST_F(BuildingsInCity, TheBubbleOverAPlotThatCanBeOpenedTakesTapsLikeThePlot) {
    setFeature("NewBuildingPlot2Feature");
    own("pi_hephaestus_shovel", 1);
    // The shovel was added after the scene was set up, so the plot is refreshed before its bubble
    // is looked for.
    scene().updateSlot(19);
    scene().moveToTarget(19);
    settle();
    ASSERT_TRUE(BuildingSlot::Get(19)->isUnlockable());
    // The bubble stands 44 points above the middle of the plot.
    const Vector3f bubble = shown(19).getPosition() + Vector3f(0, 44, 0);
    // The point goes from world to window and then to device coordinates, as the input takes
    // device positions. Tapping the plot's middle would not show that the bubble reacts.
    input().tap(ZRGraphics::windowToDevice(scene().getCamera()->worldToWindow(bubble)));
    settle();
    EXPECT_TRUE(screen.isVisible("unlock_btn"));
}

TEST_F(BuildingsInCity, TheOfferOfSeveralLevelsStaysInReachBesideTheUpgrade) {
    syncBuilding(1, kStronghold, 2);
    visit(1);
    press("upgrade_btn");
    ASSERT_TRUE(screen.isOpen("build_upgrade_page.rml"));
    // Being visible is not enough here: the button must not lie under another element, or the
    // press would miss it.
    EXPECT_TRUE(screen.isUncovered("multi_btn"));
    press("multi_btn");
    EXPECT_TRUE(screen.isOpen("build_multi_upgrade_popup.rml"));
}

TEST_F(BuildingsInCity, AnUnmetRequirementLeadsToItsBuilding) {
    syncBuilding(21, kFarm, 5);
    visit(21);
    press("upgrade_btn");
    // The id belongs to the picture within the requirement's row, so the tap goes to its parent.
    screen.tap(screen.find("right_image_building_u_stronghold")->GetParentNode());
    settle();
    ASSERT_TRUE(inCity());
    tap(1);
    settle();
    // Going to the stronghold carries the wish to upgrade along, so its own upgrade button is
    // marked after the tap.
    EXPECT_TRUE(isMarked("upgrade_btn"));
}

TEST_F(BuildingsInCity, TheMenuOpensOnATapFollowsTheWorkAndLeadsOn) {
    setFeature("BuildingContextualFeature");
    visit(21);
    ASSERT_TRUE(screen.isOpen(kMenu));
    // The menu follows the building's place on screen; 20 points of play allow for layout.
    EXPECT_NEAR(screen.document(kMenu)->GetNumberProperty("top"), onScreen(21).y, 20);
    pressMenuButton(2);
    EXPECT_FALSE(screen.isOpen(kMenu));
    EXPECT_TRUE(screen.isOpen("build_upgrade_page.rml"));
    // The upgrade page covers the city, so it is closed before the quarry's menu is opened by
    // code.
    closeAllNavDocuments();
    settle();

    BuildingUtils::OpenBuildOrUpgradePopup(kQuarry);
    settle();
    EXPECT_TRUE(screen.text("menu_title").starts_with("Quarry"));
    // The work starts while the menu is open. It has to exchange its buttons without being opened
    // again, so position 3 now finishes the work for free.
    syncBuilding(22, kQuarry, 1, working("upgrade", 100));
    client.advance(3);
    pressMenuButton(3);
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 1);
    request("speedup_inventory/use_free_building_speedup").answer();

    // With 1000 seconds left, unlike 100, the work is too long for the free finish, and the same
    // position leads to the speedup items with slot 22 as their target.
    syncBuilding(22, kQuarry, 1, working("upgrade", 1000));
    own("pi_speedup_1m", 1);
    settle();
    pressMenuButton(3);
    EXPECT_EQ(screen.document("favor_tableview_popup.rml")->GetData()["speedup_target"].integer(), 22);
}

TEST_F(BuildingsInCity, TheMenuNamesABuildingWithALongNameWholeWithItsLevel) {
    setFeature("BuildingContextualFeature");
    syncBuilding(11, "building_c_urban_merc_barracks", 1);
    visit(11);
    ASSERT_TRUE(screen.isOpen(kMenu));
    EXPECT_EQ(screen.text("menu_title"), "Mercenary Barracks, level 1");
    // The name goes on a second line where it takes one, rather than losing its level at the header's edge.
    const Ref<rml::Element> title = screen.find("menu_title");
    // Content wider than its box would be cut off. Half a point allows for rounding in the layout.
    EXPECT_LE(title->GetScrollWidth(), title->GetClientWidth() + 0.5);
    screen.shoot("building_menu_long_name");
}

TEST_F(BuildingsInCity, ATapOpensTheMenuAndTheNextClosesItThoughItOffersAFreeFinish) {
    setFeature("BuildingContextualFeature");
    syncBuilding(22, kQuarry, 1, working("upgrade", 100));
    visit(22);
    EXPECT_TRUE(screen.isOpen(kMenu));
    EXPECT_TRUE(screen.text("menu_title").starts_with("Quarry"));

    // The menu hangs below the building's middle, so the taps land above it.
    const PointF middle = onScreen(22);
    // Plain taps without moving the camera, so the building and its menu stay where they are
    // between the two.
    input().tap(PointF(middle.x, middle.y - 20));
    settle();
    EXPECT_FALSE(screen.isOpen(kMenu));
    input().tap(PointF(middle.x, middle.y - 20));
    settle();
    EXPECT_TRUE(screen.isOpen(kMenu));
    // Three taps on the building must not have used the free finish; that takes the menu's own
    // button.
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 0);

    pressMenuButton(3);
    EXPECT_EQ(request("speedup_inventory/use_free_building_speedup").params["city_slot"].integer(), 22);
}

TEST_F(BuildingsInCity, WithoutTheMenuATapOnFreeWorkOpensTheBuildingAsBefore) {
    syncBuilding(22, kQuarry, 1, working("upgrade", 100));
    visit(22);
    // The 100 seconds left could be finished for free, yet the tap must just open the page and
    // spend nothing.
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 0);
    EXPECT_FALSE(screen.isOpen(kMenu));
    EXPECT_TRUE(screen.isOpen("build_resourcepage_upgrade.rml"));
}

TEST_F(BuildingsInCity, TheFirstIdleBuildingIsFoundOrElseAFreePlot) {
    syncBuilding(21, kFarm, 1, working("upgrade", 100));
    syncBuilding(23, kFarm, 3);
    // The farm at 21 is busy and at level 1, so the idle one at 23 is found.
    EXPECT_EQ(BuildingUiUtils::FindFirstBuilding({{kFarm, 3}}).value().building, at(23));
    // The level is not a minimum: the farm at 3 does not answer for 2, and the free plot 24 is not
    // offered in its place.
    EXPECT_FALSE(BuildingUiUtils::FindFirstBuilding({{kFarm, 2}}));
    // No mine stands yet, so a request for level 1 gets a plot to build on. 21 to 23 are taken,
    // which makes it 24.
    EXPECT_EQ(BuildingUiUtils::FindFirstBuilding({{"building_c_rural_mine", 1}}).value().slot, 24);
}

TEST_F(BuildingsInCity, APointerShowsOnlyWhileItsBuildingIsOffScreen) {
    // Moves the view to plot 21 first, so that the barracks at 11 are off screen when the pointer
    // is added.
    scene().highlightBuilding(21, {}, 1);
    settle();
    syncBuilding(11, kBarracks, 1);
    BuildingDocuments::AddBuildingPointer(at(11), "city_invasion_indicator");
    settle();
    EXPECT_TRUE(BuildingDocuments::CheckBuildingPointers());
    EXPECT_TRUE(screen.isVisible("indicator"));

    scene().moveToTarget(11);
    settle();
    // Coming into view hides the pointer but does not remove it: it can be pressed again below,
    // after the camera has moved away.
    EXPECT_FALSE(screen.isVisible("indicator"));

    scene().moveToTarget(21);
    settle();
    // Pressing the pointer uses it up, so it is gone even for a later move away from the building.
    press("indicator");
    EXPECT_FALSE(BuildingDocuments::GetBuildingPointer(11));
}

TEST_F(BuildingsInCity, APointerClosesOnceItsBuildingIsNoLongerHeld) {
    syncBuilding(11, kBarracks, 1);
    BuildingDocuments::AddBuildingPointer(at(11), "city_invasion_indicator");
    settle();
    ASSERT_TRUE(BuildingDocuments::GetBuildingPointer(11));
    // The building goes back to being under construction, which ends the pointer without any
    // press.
    syncBuilding(11, kBarracks, 1, working("build", 100));
    settle();
    EXPECT_FALSE(BuildingDocuments::GetBuildingPointer(11));
    EXPECT_FALSE(screen.isOpen("v_city_invasion_indicator.rml"));
}

TEST_F(BuildingsInCity, ARadialMenuIsHeldUntilItCloses) {
    BuildingDocuments::ShowRadialMenu("building_context_menu", CityBuildingViewModel::Get(at(1))->toValue());
    settle();
    ASSERT_TRUE(BuildingDocuments::IsRadialMenuUp());
    // The menu is closed from outside, not by its own button, and must still be forgotten;
    // otherwise it would count as open.
    Popup::CloseAll();
    EXPECT_FALSE(BuildingDocuments::IsRadialMenuUp());
}

TEST_F(BuildingsInCity, AnItemRowFollowsTheInventoryAndAMissingItemIsPriced) {
    const std::string id = std::to_string(FavorItem::GetByUID("pi_speedup_1m")->id());
    // The shrine borrows the farm's art so that the scene has something to draw for a kind made up
    // here.
    const std::string art = at(21)->getAsset();
    defineRow("Building", {{"id", 90},
                           {"uid", "building_shrine"},
                           {"display_name", "Shrine"},
                           {"levels", Value::list({{{"city_asset", art}},
                                                   {{"city_asset", art}, {"item_cost", {{"pi_speedup_1m", 3}}}}})}});
    syncBuilding(11, "building_shrine", 1);
    own("pi_speedup_1m", 1);
    BuildingUtils::showUpgradeBuilding(CityBuildingViewModel::Get(at(11))->toValue());
    settle();
    // One of 3 speedups is held: the count turns red, a button offers to buy, and the instant
    // upgrade includes buying what is missing.
    EXPECT_TRUE(screen.hasClass("left_" + id, "red_text"));
    EXPECT_TRUE(screen.isVisible("right_btn_" + id));
    EXPECT_EQ(screen.text("instant_title"), "Buy and finish");

    // The page stays open during this sync, so the row has to update itself.
    own("pi_speedup_1m", 3);
    settle();
    EXPECT_EQ(screen.text("left_" + id), "3");
    EXPECT_FALSE(screen.isVisible("right_btn_" + id));
    BuildingUtils::TryInstantUpgrade(*CityBuildingViewModel::Get(at(11)));
    // With all items held and no build time in the row, the price falls to 1 favor; nothing is
    // added for the speedups.
    EXPECT_EQ(request("city/upgrade").json("favor_costs_json")["cur_favor"].integer(), 1);
    settle();
    EXPECT_TRUE(inCity());
}

TEST_F(BuildingsInCity, AFullQueueOffersASecondOneWhereThereIsSuchAnItem) {
    setFeature("BuildQueueIconFeature");
    // One long upgrade fills the queue, so the farm cannot start.
    syncBuilding(22, kQuarry, 1, working("upgrade", 1000));
    defineRow(
        "FavorItem",
        {{"id", 9001}, {"uid", "pi_second_queue"}, {"type", "SecondBuildQueue"}, {"display_type", "SecondBuildQueue"}});
    // The offer replaces the build: the plot must still be empty afterwards, not show a farm that
    // never started.
    BuildingUtils::Build(buildContext(kFarm, 23));
    settle();
    EXPECT_EQ(screen.text("title"), localize("buy_second_build_queue_title"));
    EXPECT_FALSE(at(23));
}

} // namespace
} // namespace veldrane
