#pragma once

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/alliance/AllianceController.h"
#include "game/app/flow/GameFlowController.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/NarrativeEpisode.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/model/WorldMapObjects.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/LessonWorld.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace veldrane {

/// The tutorial's reports that the sandbox kept for the player, by action, in order.
inline std::vector<std::string> keptReports(const Journey& journey, std::int64_t userId) {
    std::vector<std::string> actions;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        actions.push_back(report["action"].text());
    return actions;
}

inline bool opened(Journey& journey, std::string_view document) {
    return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
}

/// The uploads of the player's action log that the sandbox kept, by type.
inline std::vector<int> uploadedLogs(const Journey& journey, std::int64_t userId) {
    std::vector<int> types;
    for (const Value& log : journey.sandbox.savedPlayer(userId)["notes"]["action_logs"].items())
        types.push_back(log["type"].integer());
    return types;
}

/// The tile that the world map shows at that place, once it shows one with a city on it.
inline Ref<WorldMapTile> shownCity(Journey& journey, const TileLocation& place) {
    Ref<WorldMapTile> shown;
    (void)journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world || SceneManager::GetInstance().getActiveSceneName() != "Field")
            return false;
        shown = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return shown && shown->data.overlay() == WorldMapTileObject::kObjectCity;
    });
    return shown;
}

/// A developer start of one slice, as the developer list starts one, with its steps. The kingdom must answer the
/// developer tools.
inline void startSlice(Value steps) {
    TutorialManager::getInstance().forceStartSlice({{"slice_id", 901},
                                                    {"slice_type", 90},
                                                    {"name", "Journey slice"},
                                                    {"numSteps", static_cast<int>(steps.size())},
                                                    {"steps", steps}});
}

/// The mean brightness of a square of the screen, in points from the top left.
inline double brightness(const gfx::Image& screen, PointF corner, int side) {
    double sum = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const gfx::Rgba pixel = screen.at(static_cast<int>(corner.x) + x, static_cast<int>(corner.y) + y);
            sum += pixel.r + pixel.g + pixel.b;
        }
    }
    return sum / (side * side * 3);
}

/// The step's shade darkens the screen around its target, and leaves the target as bright as it is.
inline void expectShadeAroundTarget(Journey& journey, std::string_view target) {
    const Ref<rml::Element> shade = journey.screen.find("highlight_gradient");
    ASSERT_TRUE(shade);
    const auto capture = [&] {
        journey.client.frame();
        return gfx::Window::GetInstance().capture(1);
    };
    const gfx::Image shaded = capture();
    shade->SetProperty("opacity", "0");
    const gfx::Image plain = capture();
    shade->SetProperty("opacity", "1");
    const RectF bounds = journey.screen.find(target)->GetRenderedBounds();
    const PointF inside{bounds.left() + bounds.size.w / 2 - 4, bounds.top() + bounds.size.h / 2 - 4};
    EXPECT_NEAR(brightness(shaded, inside, 8), brightness(plain, inside, 8), 2) << "the target shows through the hole";
    const PointF away{static_cast<double>(shaded.width()) * 0.7, static_cast<double>(shaded.height()) * 0.6};
    EXPECT_LT(brightness(shaded, away, 40), brightness(plain, away, 40) * 0.6) << "the city around it is dimmed";
}

/// Taps through the sandbox's first-time tutorial, from the welcome to the lesson on the world map, and goes back to
/// the city.
inline void passFirstTimeTutorial(Journey& journey) {
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }
    ASSERT_TRUE(playLessonWorld(journey));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(backToTheCity(journey));
}

/// Signs a new player in, taps through the first-time tutorial and waits in the city until nothing is pending.
inline void reachTheCityPastTheFirstTimeTutorial(Journey& journey) {
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    passFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
}

/// The raid's lesson ends on the player's first farm, which the camera finds by the tag that the kingdom gave it: the
/// box waits until the player taps that farm, and the tap ends the lesson.
inline void tapTheFirstFarmOfTheRaidsLesson(Journey& journey) {
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2008 && journey.screen.isVisible("popup");
    })) << "no step points at the first farm";
    EXPECT_EQ(journey.screen.text("header"), "Your first farm");
    const Ref<SyncedBuilding> farm = City::current()->getBuildingWithTutorialTag("first_farm");
    ASSERT_TRUE(farm);
    ASSERT_TRUE(journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == farm->slot(); }))
        << "the camera did not come to the first farm";
    journey.client.advance(1);
    journey.screen.shoot("tutorial_first_farm");
    tapSlot(journey.client, farm->slot());
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(11); }));
    // The tap was the player's own: it opens the farm's page, as any tap on it does, and the player goes back.
    ASSERT_TRUE(opened(journey, "build_farm_upgrade.rml")) << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("tutorial_first_farm_page");
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isOpen("build_farm_upgrade.rml"))
            return true;
        journey.screen.pressBack();
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
}

/// The camera comes to a free plot, whose tap lists what may be built there, and the barracks chosen from the list
/// opens its new building's page.
inline void openTheNewBarracksPage(Journey& journey, int plot) {
    CityScene::GetInstance()->moveToTarget(plot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("building_c_urban_barracks"))
            return true;
        tapSlot(journey.client, plot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("building_c_urban_barracks");
    ASSERT_TRUE(opened(journey, "build_new_building_page.rml"));
}

/// The welcome's skip leaves every first-time slice behind, and the player in the city.
inline void skipTheTour(Journey& journey) {
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("skip_button"); }));
    EXPECT_FALSE(journey.screen.isVisible("tutorial_skip")) << "the welcome offers a second skip";
    journey.screen.tap("skip_button");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    for (const int type : {1, 2, 3, 4})
        EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(type)) << type;
}

/// The first time the enchanters hall's crafting page opens, a card lists the iron of the first blade, with their
/// pictures and names, which the kingdom tops up as the lesson starts, and a box waits on the first iron among the
/// player's materials; its tap puts the iron in. Back in the city the events' sign pulses, and its tap tells of events.
/// A player with the tour behind them plays the crafting lesson and the events' sign's lesson, which leaves the
/// events' list with its head-start lesson to come.
inline void playUpToTheEventsList(Journey& journey) {
    constexpr int kHallSlot = 12;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const auto held = [](int id, int count) { return Value{{"item_id", id}, {"item_count", count}}; };
    journey.sandbox.setRecords(
        userId,
        {{"building", {{"1." + std::to_string(kHallSlot), {{"building_id", 18}, {"level", 1}, {"unlock_time", 0}}}}},
         {"EmpireCraftResource", {{"3", held(3, 2)}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedBuilding> hall = City::current()->getBuildingAtSlot(kHallSlot);
        return hall && hall->getLevel() == 1;
    }));

    // The hall's page and its way into crafting.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("craft_gear"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("craft_gear");
    ASSERT_TRUE(opened(journey, "crafting_craft.rml"));
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("popup");
        });
    };
    ASSERT_TRUE(stepShows(3301)) << "no lesson on the crafting page over "
                                 << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(opened(journey, "FTE_crafting.rml"));
    // The kingdom gave the rest of the blade's iron as the lesson started.
    EXPECT_TRUE(journey.client.runUntil([] {
        const Ref<EmpireCraftResource> iron = EmpireCraftResource::Get(4);
        return iron && iron->item_count() == 2;
    }));
    const Ref<UIDocument> card = journey.screen.document("FTE_crafting.rml");
    const Ref<rml::Element> materials = card ? card->GetElementById("materials") : nullptr;
    ASSERT_TRUE(materials);
    EXPECT_EQ(materials->GetNumChildren(), 4u) << "one cell for each of the four pieces that the card tells of";
    EXPECT_NE(materials->GetInnerText().find(localize("mat_iron3_name")), std::string::npos)
        << materials->GetInnerText();
    journey.client.frames(3);
    journey.screen.shoot("tutorial_craft_materials");
    journey.screen.tap("FTE_Welcome_okbutton");

    // The box over the player's own iron: its tap puts the iron in, and the lesson ends.
    ASSERT_TRUE(stepShows(3302)) << "no step on the materials over " << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->GetId(), "item_mat_iron3");
    // The tile names the iron's level as the iron's full name does on every other page.
    const std::string level = strings::lower(localize("crafting_m_lvl", {{"level", 3}}));
    EXPECT_NE(watched->GetInnerText().find(localize("crafting_m_lvl", {{"level", 3}})), std::string::npos)
        << watched->GetInnerText();
    EXPECT_NE(strings::lower(CraftResource::GetByUID("mat_iron3")->getName()).find(level), std::string::npos)
        << CraftResource::GetByUID("mat_iron3")->getName() << " against the tile's " << level;
    journey.client.advance(1);
    journey.screen.shoot("tutorial_craft_pick");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(24); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());
    const std::vector<std::string> reports = keptReports(journey, userId);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "completed_slice"), reports.end())
        << strings::join(reports, ", ");

    // Back in the city, the picture of the events' sign pulses with a hand beside it; its tap starts a card on the
    // events, and the events' list does not open under it.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<UIDocument> sign = journey.screen.document("gameevent_hud.rml");
        return sign && hasFlickerOnElement(sign, "gameevent_hud_icon") &&
               sign->GetElementById(TapSliceHandler::kHandId);
    })) << "the events' sign never pulsed";
    journey.client.frames(2);
    journey.screen.shoot("tutorial_event_sign_pulse");
    journey.screen.tap("gameevent_hud_icon");
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml")) << "the sign's tap started no lesson";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 216);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(journey.screen.text("header"), localize("tutorial_event_sign_title"));
    journey.client.frames(2);
    journey.screen.shoot("tutorial_event_sign_card");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(25); }));
    EXPECT_FALSE(hasFlickerOnElement(journey.screen.document("gameevent_hud.rml"), "gameevent_hud_icon"));
}

/// Waits for the card of a scripted sequence with that header and text.
inline bool scriptCardShows(Journey& journey, std::string_view header, std::string_view text) {
    return journey.client.runUntil([&] {
        return journey.screen.isOpen("v_tutorial_popup_top_left.rml") && journey.screen.isVisible("popup") &&
               journey.screen.text("header") == header && journey.screen.text("info").starts_with(text);
    });
}

/// A beat of a scripted sequence as the sandbox heard it: its name, its number within its own sequence, its data.
struct ScriptBeat {
    std::string name;
    int index = 0;
    Value data;
};

/// The beats that the sandbox heard for a slice, in no set order: each report goes out on its own.
inline std::vector<ScriptBeat> scriptBeats(const Journey& journey, std::int64_t userId, int sliceId) {
    std::vector<ScriptBeat> beats;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() != "completed_script_step" || report["params"]["slice_id"].integer() != sliceId)
            continue;
        const Value data = json::decode(report["params"]["script_data"].text()).value_or(Value());
        beats.push_back(
            {data["script_step_name"].text(), data["script_step_index"].integer(), data["script_step_data"]});
    }
    return beats;
}

/// Whether a building's timer offers the alliance's help.
inline bool helpOffered() {
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers())
        if (timer->type() == "building" && timer->canHelp())
            return true;
    return false;
}

/// In an alliance, with the quest bar's lesson behind, the stronghold's upgrade page leads to the allies' help: a box
/// on the upgrade's own button, whose tap starts the work; a card on what allies do; a box on the Help of the work's
/// timer, whose tap asks the alliance; a card on the realm's first help, which takes a help's time off the work as
/// the lesson ends.
inline void playAlliesHelp(Journey& journey) {
    const std::int64_t userId = User::current()->id();
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    const HighestBuilding wall = City::current()->getHighestLevelBuildingWithUID("building_u_wall");
    ASSERT_TRUE(wall.building);
    const int slot = stronghold.building->slot();
    // A job that takes longer than the builders finish for free: the stronghold's third level, which the second
    // level of the wall opens.
    const auto atLevel2 = [](const Ref<SyncedBuilding>& building) {
        return Value{{"building_id", building->building_id()}, {"level", 2}};
    };
    journey.sandbox.setRecords(userId, {{"building",
                                         {{"1." + std::to_string(slot), atLevel2(stronghold.building)},
                                          {"1." + std::to_string(wall.building->slot()), atLevel2(wall.building)}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return stronghold.building->getLevel() == 2 && wall.building->getLevel() == 2; }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    const auto stepShows = [&](int stepId, std::string_view element) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible(element);
        });
    };
    const auto openUpgradePage = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(slot, 0);
        journey.client.advance(0.4);
        tapSlot(journey.client, slot);
        ASSERT_TRUE(journey.client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3))
            << strings::join(journey.screen.documents(), ", ");
        journey.screen.tap("upgrade_btn");
        ASSERT_TRUE(opened(journey, "build_upgrade_page.rml"));
    };

    // Help is asked of allies: a player who has left the alliance gets the upgrade page without the lesson, and the
    // lesson waits until the player is back in.
    const std::string tag = AllianceController::GetInstance().getTag();
    ASSERT_FALSE(tag.empty());
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("tab_overview"); }));
    journey.screen.tap("tab_overview");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("leave_button"); }));
    journey.screen.tap("leave_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("leave"); }));
    journey.screen.tap("leave");
    ASSERT_TRUE(journey.client.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    openUpgradePage();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "the allies' lesson came to a player without allies";
    EXPECT_FALSE(journey.screen.isVisible("highlight_overlay"));
    closeAllNavDocuments();
    Popup::CloseAll();
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, tag)) << "no way back into " << tag;
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    openUpgradePage();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(stepShows(3801, "highlight_overlay"))
        << "no lesson on the upgrade page over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 220);
    journey.screen.shoot("tutorial_allies_help_start");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold.building->isInProgress(); }))
        << "the tap started no work";

    // The card waits while the work's timer comes up with its Help.
    ASSERT_TRUE(stepShows(3802, "FTE_Welcome_okbutton"));
    ASSERT_TRUE(journey.client.runUntil(helpOffered)) << "the work's timer offers no help";
    journey.screen.shoot("tutorial_allies_help_ask");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(stepShows(3803, "highlight_overlay")) << "no box on the timer's Help";
    const Ref<rml::Element> help = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->GetId().starts_with("timer_button_")) << help->GetId();
    journey.screen.shoot("tutorial_allies_help_button");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "alliance/help_request") == 1 && !helpOffered();
    })) << "the tap on Help asked the alliance nothing";

    // The realm's help comes as the lesson ends, and takes its minute off the work.
    ASSERT_TRUE(stepShows(3804, "FTE_Welcome_okbutton"));
    const std::optional<double> ends = stronghold.building->ends();
    ASSERT_TRUE(ends);
    journey.screen.shoot("tutorial_allies_help_free");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(29); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold.building->ends().value_or(*ends) <= *ends - 59; }))
        << "the realm's help took nothing off the work";
    EXPECT_TRUE(stronghold.building->isInProgress());
    ASSERT_TRUE(journey.client.settle());
    const Value note = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"];
    EXPECT_TRUE(note["granted"]["220"].truthy());
    int asked = 0;
    for (const Value& report : note["reports"].items()) {
        if (report["action"].text() != "free_alliance_help")
            continue;
        ++asked;
        EXPECT_EQ(report["params"]["step_id"].integer(), 3805);
        EXPECT_EQ(report["params"]["item_id"].integer(), slot) << "the help went to another job";
    }
    EXPECT_EQ(asked, 1) << "one free help, for the one job";
}

/// With the allies' help behind, the prize caves' list, opened from their building, frames the mine's Enter, whose tap
/// takes the player down into it.
inline void playCavesLesson(Journey& journey) {
    constexpr int kCaveSlot = 8;
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1." + std::to_string(kCaveSlot), {{"building_id", 20}, {"level", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedBuilding> caves = City::current()->getBuildingAtSlot(kCaveSlot);
        return caves && caves->getLevel() == 1;
    }));
    const auto openTheList = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kCaveSlot, 0.5);
        journey.client.advance(1);
        ASSERT_TRUE(journey.client.runUntil([&] {
            if (journey.screen.isOpen("prize_cave_root.rml"))
                return true;
            if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0)
                tapSlot(journey.client, kCaveSlot);
            journey.client.advance(0.5);
            return false;
        })) << strings::join(journey.screen.documents(), ", ");
    };
    const auto energyIs = [&](double energy) {
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"empire_dungeon", {{"1", {{"dark_energy_count", energy}}}}}});
        return journey.client.runUntil(
            [&] { return LegacyCurrency::GetByUID("cur_dark_energy")->getCount() == energy; });
    };

    // The mine's Enter leads to a hit: a player who has spent the dark energy of one gets the list without the
    // lesson, which waits until the energy is back.
    ASSERT_TRUE(energyIs(1));
    openTheList();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "the caves' lesson came to a player without energy";
    EXPECT_FALSE(journey.screen.isVisible("highlight_overlay"));
    closeAllNavDocuments();
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("prize_cave_root.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    ASSERT_TRUE(energyIs(60));
    openTheList();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 3901 && journey.screen.isVisible("highlight_overlay");
    })) << "no box on the mine's Enter over "
        << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> enter = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->GetId(), "prize_cave_enter_1");
    // The page scrolls its list to the cave it favours once the list is laid out; the box stays on the mine's Enter,
    // which its list keeps in view, and not on what lies above the list.
    ASSERT_TRUE(journey.client.settle());
    const Ref<rml::Element> shown = journey.screen.find("prize_cave_enter_1");
    ASSERT_TRUE(shown);
    const RectF banner = shown->GetRenderedBounds();
    const Ref<rml::Element> frame = journey.screen.find("scroll_frame");
    const Ref<rml::Element> overlay = journey.screen.find("highlight_overlay");
    ASSERT_TRUE(frame && overlay);
    const RectF view = frame->GetRenderedBounds();
    const RectF box = overlay->GetRenderedBounds();
    EXPECT_GE(banner.top(), view.top() - 0.5) << "the mine's Enter lies above its list's view";
    EXPECT_LE(banner.bottom(), view.bottom() + 0.5) << "the mine's Enter lies below its list's view";
    EXPECT_NEAR(box.top(), banner.top(), 8) << "the box is not on the mine's Enter";
    EXPECT_NEAR(box.bottom(), banner.bottom(), 8) << "the box is not on the mine's Enter";
    journey.screen.shoot("tutorial_caves_enter");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(30); }));
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
        return cave && cave->opened;
    })) << "the tap on Enter took the player into no cave, over "
        << strings::join(journey.screen.documents(), ", ");
}

/// A beast's tile near the player's city, as the kingdom has it; absent when the near chunks hold none of that kind.
inline std::optional<Value> nearBeast(Journey& journey, int objectId) {
    const int province = City::current()->map()->province_id;
    Value chunks = Value::list();
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push({{"p", province}, {"c", chunk}});
    std::optional<Value> found;
    bool answered = false;
    NetController::GetInstance().netRequest(
        {.controller = "map",
         .action = "get_overlay_info",
         .params = {{"chunks", chunks}},
         .callback = [&](const Value& reply) {
             answered = true;
             for (const Value& chunk : reply["chunks"_k].items())
                 for (const Value& tile : chunk["tiles"_k].items())
                     if (!found && tile["overlay"_k].integer() == WorldMapTileObject::kObjectCreature &&
                         tile["object_id"_k].integer() == objectId)
                         found = tile;
         }});
    EXPECT_TRUE(journey.client.runUntil([&] { return answered; }));
    return found;
}

} // namespace veldrane
