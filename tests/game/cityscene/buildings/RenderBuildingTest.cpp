/*
 * Checks render buildings one at a time, without the city scene around them. A building starts as
 * a plot, gets its art through setBuildingAsset, and then follows the synced records, features and
 * constants. What it puts outside its own view lands in nodes that the fixture owns: plaques in
 * the overlay, hammers in their own node, emitters in the particle context. Tests read those to
 * see that nothing is doubled or left behind.
 */
#include "../../buildings/BuildingFixture.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/settings/GameSettings.h"
#include "game/buildings/model/Building.h"
#include "game/city/production/CityInvestment.h"
#include "game/cityscene/buildings/RenderBuildingLoader.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/cityscene/buildings/RenderRoadBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/events/GameEventSolo.h"
#include "game/world/LevelPlaque.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {
namespace {

using scenegraph::Node;
using Names = std::vector<std::string>;

class RenderBuildingTest : public BuildingFixture {
protected:
    RenderBuildingTest() { SceneManager::GetInstance().initializeManagedScenes(); }

    Ref<RenderBuilding> plot(int slot) {
        const auto made = make<RenderBuilding>(CompositeBuildingView::Create, Vector3f(100, 50, 0), slot);
        made->setParticleContext(particles);
        made->setEmptySlot(overlay, &sprites);
        return made;
    }
    // Goes through the empty plot first, so that a building made here has already had its particle
    // context set and has replaced a plot's art.
    Ref<RenderBuilding> built(int slot, const std::string& uid, int level, const std::string& art = "bld_farm.xml") {
        const Ref<RenderBuilding> made = plot(slot);
        made->setBuildingAsset(uid, art, level, overlay, &sprites);
        return made;
    }
    /// A building whose art has just those states, which `shown` then reports.
    Ref<RenderBuilding> withStates(const std::string& uid, const Names& states, int slot = 11) {
        watched = states;
        std::string art = "<composite>";
        for (const std::string& state : states)
            art += "<state name='" + state + "'/>";
        // The file is named after the uid. Since watched is overwritten as well, shown() reports
        // on the building made by the latest call, not on an earlier one.
        client.writeContent(uid + ".xml", art + "</composite>");
        return built(slot, uid, 1, uid + ".xml");
    }

    static Ref<scenegraph::CompositeSprite> art(const Ref<RenderBuilding>& building) {
        return building->getView().as<CompositeBuildingView>()->getComposite();
    }
    Names shown(const Ref<RenderBuilding>& building) const {
        building->onUpdateBuildingState();
        building->updateDynamicBehaviors();
        // Works on a copy and strikes out the states that are off, so the result keeps the order
        // given to withStates. Expected lists must be written in that order.
        Names on = watched;
        std::erase_if(on, [&](const std::string& state) { return !art(building)->isStateOn(state); });
        return on;
    }
    /// The digits on the latest plaque.
    std::string plaque() const {
        std::string digits;
        if (overlay->getChildren().empty() || overlay->getChildren().back()->getChildren().empty())
            return digits;
        // The digit is the character at index 15 of the texture name, the place right after a
        // prefix such as building_level_. A shorter name would make at() throw.
        for (const Ref<Node>& digit : overlay->getChildren().back()->getChildren().front()->getChildren())
            digits += digit.as<scenegraph::SpriteNode>()->getSprite()->getTextureName().at(15);
        return digits;
    }
    int emitters() const {
        int count = 0;
        // Emitters are counted by probing the handles 0 to 19. One with a higher handle would be
        // missed, so a test has to stay within the first twenty.
        for (int handle = 0; handle < 20; ++handle)
            count += particles->hasEmitter(handle);
        return count;
    }

    const Ref<Node> overlay = make<Node>();
    const Ref<Node> hammers = make<Node>();
    const Ref<scenegraph::ParticleContext> particles = make<scenegraph::ParticleContext>();
    LevelSprites sprites;
    Names watched;
};

TEST_F(RenderBuildingTest, EverySampleKindHasArtForItsConstruction) {
    for (const Building* kind : Building::GetAll()) {
        const auto building = built(11, kind->uid(), 1, kind->getAsset(1));
        EXPECT_TRUE(building->doesStateExist("Construction")) << kind->uid();
    }
}

TEST_F(RenderBuildingTest, ConstructionShowsOneOfEverythingAndLeavesNothingBehind) {
    syncBuilding(21, kFarm, 1);
    const auto farm = built(21, kFarm, 1);
    farm->updateUpgradeIcon();
    ASSERT_TRUE(farm->hasUpgradeIcon());

    // The second call comes with no frame since the first, and the third after three frames.
    // Neither a hammer still on its way nor one already there may lead to another.
    for (int update = 0; update < 3; ++update) {
        farm->setConstructing(false, false, hammers);
        client.frames(update * 3);
    }
    EXPECT_TRUE(art(farm)->isStateOn("Construction"));
    EXPECT_FALSE(farm->hasUpgradeIcon());
    ASSERT_EQ(hammers->getChildren().size(), 1u);
    EXPECT_EQ(hammers->getChildren()[0]->getPosition(), farm->tilePosition);
    EXPECT_EQ(emitters(), 1);
    EXPECT_EQ(farm->getViewImpl()->getChildren().size(), 2u);

    farm->removeConstruction();
    EXPECT_FALSE(art(farm)->isStateOn("Construction"));
    EXPECT_TRUE(farm->hasUpgradeIcon());
    EXPECT_TRUE(hammers->getChildren().empty());
    EXPECT_EQ(emitters(), 0);
    EXPECT_EQ(farm->getViewImpl()->getChildren().size(), 1u);
}

TEST_F(RenderBuildingTest, AHammerThatArrivesTooLateIsDropped) {
    const auto ended = built(21, kFarm, 1);
    const auto unloaded = built(22, kFarm, 1);
    ended->setConstructing(false, false, hammers);
    unloaded->setConstructing(false, false, hammers);
    // This building is held by nothing but the temporary, so it is gone at the end of the
    // statement. With the other two it makes three ways for a hammer to lose its building while it
    // loads: construction ended, building unloaded, building destroyed.
    built(23, kFarm, 1)->setConstructing(false, false, hammers);
    ended->removeConstruction();
    unloaded->unload();
    client.frames(5);
    EXPECT_TRUE(hammers->getChildren().empty());
    EXPECT_EQ(emitters(), 0);

    // A second unload and a fresh start on an unloaded building must both go through. Without a
    // camera there is no screen position to give.
    unloaded->unload();
    unloaded->setBuildingAsset(kFarm, "bld_farm.xml", 2, overlay, &sprites);
    unloaded->setConstructing(false, false, hammers);
    unloaded->setEmptySlot(overlay, &sprites);
    unloaded->touch();
    EXPECT_FALSE(unloaded->getScreenPosition(nullptr));
}

TEST_F(RenderBuildingTest, AnUnloadedBuildingTakesItsPlaqueAlong) {
    const auto farm = built(21, kFarm, 3);
    const auto mill = make<RenderBuildingBase>(&CompositeBuildingView::Create, Vector3f(0, 0, 0));
    mill->setBuildingAsset(kFarm, "bld_farm.xml", 2, overlay, &sprites);
    ASSERT_EQ(overlay->getChildren().size(), 2u);
    farm->unload();
    ASSERT_EQ(overlay->getChildren().size(), 1u);
    // The two plaques share the overlay. The remaining digit is the mill's 2 and not the farm's 3,
    // so the farm has removed its own plaque and not merely the last one.
    EXPECT_EQ(plaque(), "2");
    mill->unload();
    EXPECT_TRUE(overlay->getChildren().empty());
}

TEST_F(RenderBuildingTest, TorchingBurnsWithoutHammerUntilTheContextChanges) {
    const auto farm = built(21, kFarm, 1);
    farm->setConstructing(true, true, hammers);
    client.frames(5);
    EXPECT_FALSE(farm->constructing);
    EXPECT_TRUE(hammers->getChildren().empty());
    // Setting the same context again must leave the fires burning. A different one puts them out
    // in the old context, and that is the one emitters() looks at.
    farm->setParticleContext(particles);
    EXPECT_EQ(emitters(), 2);
    farm->setParticleContext(make<scenegraph::ParticleContext>());
    EXPECT_EQ(emitters(), 0);
}

TEST_F(RenderBuildingTest, ThePlaqueShowsOnlyLevelsThatTheKindHas) {
    const auto farm = built(21, kFarm, 1);
    // The farm's levels end at 10, so 0 and 11 give no plaque. Both follow a level that has one,
    // which shows that the old digits are taken away.
    for (const auto& [level, digits] : {std::pair{7, "7"}, {0, ""}, {10, "10"}, {11, ""}}) {
        farm->setBuildingAsset(kFarm, "bld_farm.xml", level, overlay, &sprites);
        EXPECT_EQ(plaque(), digits) << level;
    }

    defineRow("Building", {{"id", 99}, {"uid", "building_u_cemetery"}, {"levels", Value::list({Value{{"level", 1}}})}});
    farm->setBuildingAsset("building_u_cemetery", "bld_farm.xml", 1, overlay, &sprites);
    EXPECT_EQ(plaque(), "");
    setFeature("GraveyardUpgrades23");
    // The plaque is decided when the art is set, so the asset is set again after the feature is
    // switched on.
    farm->setBuildingAsset("building_u_cemetery", "bld_farm.xml", 1, overlay, &sprites);
    EXPECT_EQ(plaque(), "1");
}

TEST_F(RenderBuildingTest, TheArrowNeedsTheMeansAndTheOption) {
    syncBuilding(21, kFarm, 1);
    const auto farm = built(21, kFarm, 1);
    const auto hasArrow = [&] {
        farm->updateUpgradeIcon();
        return farm->hasUpgradeIcon();
    };
    EXPECT_TRUE(hasArrow());
    syncResource("cur_wood", 0);
    EXPECT_FALSE(hasArrow());
    // The wood is given back first, so that the option alone accounts for the missing arrow below.
    syncResource("cur_wood", 10'000);
    GameSettings::SetOption("upgrade_arrow", 0);
    EXPECT_FALSE(hasArrow());
}

TEST_F(RenderBuildingTest, AnEmptiedSlotIsAPlotWithoutPlaqueOrArrow) {
    syncBuilding(21, kFarm, 1);
    const auto farm = built(21, kFarm, 1);
    farm->setConstructing(true, false, hammers);
    farm->setEmptySlot(overlay, &sprites);
    EXPECT_EQ(farm->getAssetName(), "bld_plot_empty.xml");
    EXPECT_EQ(farm->uid, "blank");
    EXPECT_EQ(plaque(), "");
    EXPECT_FALSE(farm->hasUpgradeIcon());
    EXPECT_EQ(emitters(), 0);
    EXPECT_EQ(plot(3)->getResource(), "bld_plot_locked.xml");
}

TEST_F(RenderBuildingTest, AFixedBuildingShowsFadedOnceItIsAvailableSoon) {
    defineRow("BuildingSlot", {{"id", 50},
                               {"location", "mill"},
                               {"unlocked_image", "bld_plot_empty.xml"},
                               {"display_requirements", Value{{kStronghold, 6}}}});
    const Value level{{"level", 1}, {"city_asset", "bld_farm.xml"}, {"requirements", Value{{kStronghold, 7}}}};
    defineRow("Building",
              {{"id", 99}, {"uid", "building_u_mill"}, {"location", "mill"}, {"levels", Value::list({level})}});
    // The first tint has stray spaces and is still read as (1, 2, 3, 4). The second holds 256,
    // more than a colour channel can take, so it is not used and the faded art at stronghold 6
    // shows (50, 50, 50, 150). At 7 the building's own requirement is met and the first tint
    // applies.
    setConstant("USER", "READY_TO_BUILD_TINT", "1, 2,3 ,4");
    setConstant("USER", "READY_TO_DISPLAY_TINT", "1,2,3,256");

    const auto mill = plot(50);
    EXPECT_EQ(mill->getResource(), "");
    syncBuilding(1, kStronghold, 6);
    EXPECT_EQ(mill->getResource(), "bld_farm.xml");
    EXPECT_EQ(art(mill)->getTint(), ColorB(50, 50, 50, 150));
    syncBuilding(1, kStronghold, 7);
    EXPECT_EQ(art(mill)->getTint(), ColorB(1, 2, 3, 4));
    mill->setBuildingAsset("building_u_mill", "bld_farm.xml", 1, overlay, &sprites);
    EXPECT_EQ(art(mill)->getTint(), ColorB(255, 255, 255));
}

TEST_F(RenderBuildingTest, TheWallStateIsOffDuringConstruction) {
    const auto wall = withStates(kWall, {"Wall"}, 2);
    wall->removeConstruction();
    EXPECT_EQ(shown(wall), Names{"Wall"});
    wall->setConstructing(false, false);
    EXPECT_EQ(shown(wall), Names{});
}

TEST_F(RenderBuildingTest, TheAcademyIsBusyWhileItIsBuilt) {
    const auto academy = withStates("building_c_urban_academy", {"Busy", "Researching"});
    EXPECT_EQ(shown(academy), Names{"Researching"});
    // The flag is set by hand in place of real building work. Busy then takes the place of
    // Researching; the two do not show together.
    academy->inBuildAction = true;
    EXPECT_EQ(shown(academy), Names{"Busy"});
}

TEST_F(RenderBuildingTest, TheBlackMarketOpensAndCloses) {
    const auto market = withStates("building_u_black_market", {"open", "endingsoon"});
    // The market's event counts once the server has matched the player to it.
    client.server().always("gameevents/get_category_per_expert_event", "city_market");
    syncRecord(GameEventSolo::Class().serverKey(), "1",
               {{"event_type", 11},
                {"province_ids", Value::list({1})},
                {"visible_ts", serverTime()},
                {"start_ts", serverTime()},
                {"end_ts", serverTime() + 3605}});
    // The server's answer about the player takes time to come in, so the events are asked for once
    // and two frames pass before the first check.
    GameEventSolo::GetAllSorted();
    client.frames(2);
    EXPECT_EQ(shown(market), Names{});
    setFeature("BlackMarketFeature");
    EXPECT_EQ(shown(market), Names{"open"});
    // The event runs for 3605 seconds, five more than an hour. After six seconds 3599 are left,
    // less than an hour, and endingsoon joins open.
    client.advance(6);
    EXPECT_EQ(shown(market), (Names{"open", "endingsoon"}));
    syncRecord(GameEventSolo::Class().serverKey(), "1", {{"end_ts", serverTime()}});
    EXPECT_EQ(shown(market), Names{});
}

TEST_F(RenderBuildingTest, TheTreasuryShowsItsDeposit) {
    const auto treasury = withStates("building_u_treasury", {"Locked", "cd_invest", "cd_inprogress", "cd_collect"});
    EXPECT_EQ(shown(treasury), Names{"Locked"});
    syncCityBonuses({{"unlock_treasury", 1}});
    EXPECT_EQ(shown(treasury), Names{"cd_invest"});
    syncRecord(CityInvestment::Class().serverKey(), "1.1", {{"completion_ts", serverTime() + 2}});
    EXPECT_EQ(shown(treasury), Names{"cd_inprogress"});
    // Nothing is synced here. The deposit has two seconds to run, so three seconds later the clock
    // alone has moved it on to cd_collect.
    client.advance(3);
    EXPECT_EQ(shown(treasury), Names{"cd_collect"});
}

TEST_F(RenderBuildingTest, RepairComesBeforeProductionAndFollowsItsRequirements) {
    const Value level{{"level", 1},
                      {"actions", Value::list({"repair"})},
                      {"prod_items", Value{{"prod_bread", 1}}},
                      {"repair_icon_requirements", Value{{kStronghold, 6}}}};
    // The level offers production and repair at once. The ruin shows as Destroyed from the start,
    // but its Repair callout waits for stronghold 6, as repair_icon_requirements asks.
    defineRow("Building",
              {{"id", 99}, {"uid", "building_u_ruin"}, {"needs_repair", true}, {"levels", Value::list({level})}});
    syncBuilding(11, "building_u_ruin", 1);
    const auto ruin = withStates("building_u_ruin", {"Destroyed", "Repair"});
    EXPECT_EQ(shown(ruin), Names{"Destroyed"});
    syncBuilding(1, kStronghold, 6);
    EXPECT_EQ(shown(ruin), (Names{"Destroyed", "Repair"}));
    EXPECT_FALSE(RenderBuilding::GetStateCallBack("building_u_unknown"));
}

TEST_F(RenderBuildingTest, AnObstaclesCalloutShowsOnlyWhileTheCityMeetsWhatClearingAsks) {
    const Value level{{"level", 1},
                      {"clear_requirements", Value{{kStronghold, 6}}},
                      {"clear_costs", Value{{"cur_wood", 500}}},
                      {"show_clear_icon", 1}};
    defineRow("Building", {{"id", 198},
                           {"uid", "building_u_boulders"},
                           {"city_object_type", "obstacle"},
                           {"levels", Value::list({level})}});
    syncBuilding(11, "building_u_boulders", 1);
    // The wood covers the cost of 500 at first, so the stronghold alone holds the callout back.
    // Later the stronghold is high enough and 100 wood is too little, so either condition is seen
    // to matter by itself.
    syncResource("cur_wood", 1000);
    const auto boulders = withStates("building_u_boulders", {"Clear"}, 11);
    EXPECT_EQ(shown(boulders), Names{}) << "the stronghold stands below what clearing asks";
    syncBuilding(1, kStronghold, 6);
    EXPECT_EQ(shown(boulders), Names{"Clear"});
    syncResource("cur_wood", 100);
    EXPECT_EQ(shown(boulders), Names{}) << "the wood that clearing costs is gone";
}

TEST_F(RenderBuildingTest, AStateKeepsItsOwnColourUntilItIsRemoved) {
    const auto farm = built(21, kFarm, 1);
    const ColorB red(255, 0, 0), grey(90, 90, 90);
    farm->addState("Construction");
    farm->setColorForState("Construction", red);
    farm->setBaseColor(grey);
    EXPECT_EQ(art(farm)->getSprites()[0]->getTint(), grey);
    EXPECT_EQ(art(farm)->getSprites()[1]->getTint(), red);

    // Removing the state must also forget its red. Otherwise the sprite would come back in that
    // colour, and restoreColor would not turn it white.
    farm->removeState("Construction");
    farm->addState("Construction");
    farm->restoreColor();
    EXPECT_EQ(art(farm)->getSprites()[1]->getTint(), ColorB(255, 255, 255));
}

TEST_F(RenderBuildingTest, OnlyTheOutlineOfTheArtTakesTaps) {
    const auto farm = built(21, kFarm, 1);
    const auto scene = make<scenegraph::Scene>("Test");
    const scenegraph::Camera& camera = *scene->getCamera();
    const auto hit = [&](double x, double y) {
        // The offsets are world units from the building's position. They pass through window
        // points to device points, the unit in which touchedInRadius takes its argument.
        const PointF point = camera.worldToScreen(farm->getPosition() + Vector3f(x, y, 0));
        return farm->touchedInRadius(camera, ZRGraphics::windowToDevice(point));
    };
    EXPECT_TRUE(hit(0, 30));
    EXPECT_TRUE(hit(50, 0));
    EXPECT_FALSE(hit(50, 60));
    EXPECT_FALSE(hit(-50, -25));
}

TEST_F(RenderBuildingTest, TheHospitalsCalloutTakesTapsWhileItShows) {
    const auto hospital = built(21, std::string(Building::kHospitalUid), 1, "bld_hospital.xml");
    const auto scene = make<scenegraph::Scene>("Test");
    const scenegraph::Camera& camera = *scene->getCamera();
    const auto hit = [&](double x, double y) {
        const PointF point = camera.worldToScreen(hospital->getPosition() + Vector3f(x, y, 0));
        return hospital->touchedInRadius(camera, ZRGraphics::windowToDevice(point));
    };
    EXPECT_TRUE(hit(0, 30));
    EXPECT_FALSE(hit(0, 78)) << "above the outline, with no callout";
    // The point at height 78 lies outside the art's outline, so it takes a tap only through the
    // callout and must stop doing so once the state is removed.
    hospital->addState("injuredtroops");
    EXPECT_TRUE(hit(0, 78)) << "on the callout";
    EXPECT_TRUE(hit(10, 88));
    EXPECT_FALSE(hit(30, 78)) << "beside it";
    hospital->removeState("injuredtroops");
    EXPECT_FALSE(hit(0, 78));
}

TEST_F(RenderBuildingTest, TheLoaderPicksTheClassFromWhatStandsInTheSlot) {
    const auto create = [](int slot) {
        return RenderBuildingLoader::CreateBuilding(CompositeBuildingView::Create, {}, slot, {}, {}, at(slot));
    };
    const Value level{{"level", 1}, {"road_type", "cobbles"}};
    defineRow("Building", {{"id", 99}, {"uid", "building_u_road"}, {"levels", Value::list({level})}});
    syncBuilding(11, "building_u_road", 1);
    EXPECT_TRUE(create(11).as<RenderRoadBuilding>());
    EXPECT_FALSE(create(1).as<RenderGiftBuilding>());
    setConstant("CITY", "GIFT_BUILDING", kStronghold);
    // The class is chosen when the building is created, so a new one is made after the constant
    // changes. Slot 12 holds no stronghold and keeps the ordinary class.
    EXPECT_TRUE(create(1).as<RenderGiftBuilding>());
    EXPECT_FALSE(create(12).as<RenderGiftBuilding>());
}

} // namespace
} // namespace veldrane
