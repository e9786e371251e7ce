/*
 * Plays guided flows through the real city scene, where a step can be marked by a hand over a
 * building as well as by a flickering button. Flows start from a requirement row, from
 * RequirementFlow or from ComboActionFlow, and lead on through the scene and its screens. One flow
 * runs at a time: a new one removes the marks of the old, whose callbacks stay silent. Each step
 * needs time to settle before it is checked.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/catalogue/ItemFlows.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {
namespace {

class FlowsInCity : public CitySceneFixture {
protected:
    FlowsInCity() { g_appDelegate(); }

    void settle() { client.advance(1.5); }
    // An id that is on no open page counts as unmarked. The element's own document is asked, since
    // any of the open pages may hold it.
    bool isMarked(std::string_view id) const {
        const Ref<rml::Element> element = screen.find(id);
        return element && hasFlickerOnElement(element->GetOwnerDocument(), id);
    }
    RequirementFlow::Callbacks recorded() {
        return {[this] { outcomes += "success"; }, [this] { outcomes += "fail"; }};
    }

    std::string outcomes;
};

TEST_F(FlowsInCity, AnUnmetRowLeadsThroughTheCityToThatBuildingsUpgradeButton) {
    BuildingUtils::showUpgradeBuilding(CityBuildingViewModel::Get(at(1))->toValue());
    settle();
    // The image carries the id, but the row around it is what gets tapped.
    screen.tap(screen.find("right_image_building_u_wall")->GetParentNode());
    settle();
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(scene().handSpriteNode());

    tap(2);
    settle();
    EXPECT_FALSE(scene().handSpriteNode());
    ASSERT_TRUE(isMarked("upgrade_btn"));
    screen.tap("upgrade_btn");
    settle();
    EXPECT_FALSE(isMarked("upgrade_btn"));
    // With every resource topped up, costs cannot hold back the second tap. The request must name
    // slot 2, where the flow led, and not the building at 1 whose page it began on.
    syncResource("cur_wood", 1e6);
    syncResource("cur_stone", 1e6);
    syncResource("cur_food", 1e6);
    syncResource("cur_ore", 1e6);
    settle();
    screen.tap("upgrade_btn");
    EXPECT_EQ(request("city/upgrade").params["slot_id"].integer(), 2);
}

TEST_F(FlowsInCity, ASecondFlowTakesTheFirstOnesMarksAway) {
    RequirementFlow::RequireBuilding(kFarm, 2, {}, recorded());
    settle();
    ASSERT_TRUE(scene().handSpriteNode());
    screen.openMarkup("<div id='target'/>");
    RequirementFlow::RequireRmlButton("target");
    settle();
    EXPECT_FALSE(scene().handSpriteNode());
    EXPECT_TRUE(isMarked("target"));

    // The same handover in the other direction: the button loses its mark and the hand returns.
    // The outcome stays empty, so the first flow was dropped without calling either callback.
    RequirementFlow::RequireBuilding(kQuarry, 2);
    settle();
    EXPECT_FALSE(isMarked("target"));
    EXPECT_TRUE(scene().handSpriteNode());
    EXPECT_EQ(outcomes, "");
}

TEST_F(FlowsInCity, ABuildingWithoutAPlotIsReportedAndFailsItsFlow) {
    // No plot in the city has this location, so the flow has nowhere to put the hand and must end
    // with a message.
    defineRow("Building", {{"id", 9100}, {"uid", "building_c_nowhere"}, {"location", "nowhere"}});
    RequirementFlow::RequireBuilding("building_c_nowhere", 1, {}, recorded());
    settle();
    EXPECT_EQ(outcomes, "fail");
    EXPECT_EQ(screen.text("description"), localize("unlock_slot_no_unlockable_slot"));
    EXPECT_FALSE(scene().handSpriteNode());
}

TEST_F(FlowsInCity, TheStoreFlowMarksWhatIsOnSaleAndReportsWhatIsNot) {
    RequirementFlow::RequireStoreItem("pi_speedup_1m", recorded());
    client.advance(3);
    EXPECT_TRUE(isMarked("button_pi_speedup_1m"));

    defineRow("FavorItem", {{"id", 9001}, {"uid", "pi_plank"}, {"type", "Material"}});
    // Both flows record into the same string. Exactly one fail shows that the first, still marking
    // its button, went without a report when this one replaced it.
    RequirementFlow::RequireStoreItem("pi_plank", recorded());
    client.advance(3);
    EXPECT_EQ(outcomes, "fail");
    EXPECT_EQ(screen.text("description"), localize("favor_store_cannot_find_item"));
}

TEST_F(FlowsInCity, AComboFlowTapsItsOwnWayThrough) {
    const RequirementFlow::Callbacks callbacks = recorded();
    // Nothing is tapped by the test: the flow opens the menu of slot 21 and presses the button
    // itself, then reports success.
    ComboActionFlow(true).openBuildingMenu(21, {"upgrade_btn"}, callbacks.success, callbacks.fail);
    client.advance(3);
    EXPECT_EQ(outcomes, "success");
    EXPECT_TRUE(screen.isOpen("build_upgrade_page.rml"));
}

} // namespace
} // namespace veldrane
