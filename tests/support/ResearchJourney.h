/*
 * Helpers for tests that walk through the research screens: some read what the open tree shows,
 * others bring the player to a state worth testing. The readers find the tree through
 * researchScene and cope with there being none. The two that act wait for the client to catch up
 * after each step, because the next step relies on its result. Their assertions end only the
 * helper itself, so a test that must stop as well has to check for a fatal failure after the call.
 */
#pragma once

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/render/effects/ParticleUtils.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/progression/nodepage/VariantNodeAddons.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"
#include "game/research/scene/ResearchEffects.h"
#include "game/research/scene/ResearchSceneController.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/Records.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace veldrane {

using STATE = NodeProgressionSceneController::STATE;

inline constexpr int kForestry = 1001;

// Looks the controller up among the live instances by its scene id, and gives null while no such
// scene exists.
inline Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

// The levels held across the whole technology tree of the sample content.
inline int technologyTreeLevels() {
    // The sum runs over this fixed list of uids, so a study added to the sample tree counts only
    // once it is named here. Levels of 2 in forestry and 1 in masonry, with none elsewhere, give
    // 3.
    int levels = 0;
    for (const char* uid : {"research_t_forestry", "research_t_agriculture", "research_t_masonry",
                            "research_t_scholarship", "research_t_instant_study", "research_t_trade"})
        levels += EmpireResearch::GetLevel(uid);
    return levels;
}

inline bool timerListed(int id) {
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
        // Timers carry their key as text, so the id is compared in decimal form: 1001 matches the
        // key "1001".
        if (timer->key == std::to_string(id))
            return true;
    }
    return false;
}

/// The one dot of the technology tree, on the way from forestry to masonry.
inline Ref<VariantNodeDot> pathDot() {
    const Ref<ResearchSceneController> tree = researchScene();
    if (!tree)
        return nullptr;
    // The tree's sprite nodes are of mixed kinds, and the cast picks out the dots. The first one
    // found is returned, which is enough only while the tree has a single dot.
    for (const Ref<BasicRenderable>& node : tree->sprite_nodes) {
        if (const Ref<VariantNodeDot> dot = node.as<VariantNodeDot>())
            return dot;
    }
    return nullptr;
}

/// How many links of the open tree are lit: each lights once the study at its lower end may be begun.
inline int litLinks() {
    // Stays 0 when no tree is open, so a test expecting no lit links should first make sure that
    // the scene is there.
    int lit = 0;
    if (const Ref<ResearchSceneController> tree = researchScene()) {
        for (const Ref<BasicRenderable>& node : tree->sprite_nodes) {
            // A link counts as lit when its sprite carries the texture of its own enabled style,
            // so the count follows what is drawn rather than the research records.
            if (const Ref<VariantNodeLink> link = node.as<VariantNodeLink>())
                lit += link->view->spriteProps().texture == link->styles.enabled.texture ? 1 : 0;
        }
    }
    return lit;
}

/// Gives the player the warding's first level and opens the enchanters' tree.
inline void openGearTreeWithWarding(Journey& journey) {
    journey.sandbox.setRecords(static_cast<std::int64_t>(User::current()->id()),
                               {{"research", {{"4001", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    // The record is set in the sandbox, and the client learns of it only as it runs. The tree is
    // opened after the level has arrived, so that it is built with the warding already held.
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireResearch::GetLevel("research_g_warding") == 1; }));
    ResearchConstant::OpenCategory(HeroesSourceContext({Hero::current()}, City::current()), "research_gear_buff");
    ASSERT_TRUE(journey.client.runUntil([] {
        // The page is compared as well as the state, since a research scene that is already open
        // on another category would otherwise end the wait too early.
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_gear_buff") &&
               researchScene()->getState() == STATE::OPENED;
    }));
}

/// Buys a stronghold level and an academy outright; the academy asks for a stronghold of level 2.
inline void buyAnAcademy(TestClient& client) {
    // Looks the slot up afresh on each call, so the waits below see the building as it stands at
    // that moment.
    const auto at = [](int slot) { return City::current()->getBuildingAtSlot(slot); };
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = at(1)->uid(), .slot_id = 1, .building = at(1)}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    // The level must be exactly 2, so the stronghold has to start at level 1. The wait also covers
    // the end of the instant action, before the academy that depends on this level is ordered.
    ASSERT_TRUE(client.runUntil([&] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_academy", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> academy = City::current()->getBuildingAtSlot(11);
        // Slot 11 may hold no building at first, so the null check has to come before the others.
        return academy && academy->isValid() && !academy->inInstantAction();
    }));
    ASSERT_TRUE(client.settle());
}

} // namespace veldrane
