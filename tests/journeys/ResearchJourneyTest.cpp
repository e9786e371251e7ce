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

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

constexpr int kForestry = 1001;

Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

// The levels held across the whole technology tree of the sample content.
int technologyTreeLevels() {
    int levels = 0;
    for (const char* uid : {"research_t_forestry", "research_t_agriculture", "research_t_masonry",
                            "research_t_scholarship", "research_t_instant_study", "research_t_trade"})
        levels += EmpireResearch::GetLevel(uid);
    return levels;
}

bool timerListed(int id) {
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
        if (timer->key == std::to_string(id))
            return true;
    }
    return false;
}

/// The one dot of the technology tree, on the way from forestry to masonry.
Ref<VariantNodeDot> pathDot() {
    const Ref<ResearchSceneController> tree = researchScene();
    if (!tree)
        return nullptr;
    for (const Ref<BasicRenderable>& node : tree->sprite_nodes) {
        if (const Ref<VariantNodeDot> dot = node.as<VariantNodeDot>())
            return dot;
    }
    return nullptr;
}

/// How many links of the open tree are lit: each lights once the study at its lower end may be begun.
int litLinks() {
    int lit = 0;
    if (const Ref<ResearchSceneController> tree = researchScene()) {
        for (const Ref<BasicRenderable>& node : tree->sprite_nodes) {
            if (const Ref<VariantNodeLink> link = node.as<VariantNodeLink>())
                lit += link->view->spriteProps().texture == link->styles.enabled.texture ? 1 : 0;
        }
    }
    return lit;
}

/// Buys a stronghold level and an academy outright; the academy asks for a stronghold of level 2.
void buyAnAcademy(TestClient& client) {
    const auto at = [](int slot) { return City::current()->getBuildingAtSlot(slot); };
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = at(1)->uid(), .slot_id = 1, .building = at(1)}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([&] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_academy", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> academy = City::current()->getBuildingAtSlot(11);
        return academy && academy->isValid() && !academy->inInstantAction();
    }));
    ASSERT_TRUE(client.settle());
}

/// A new player buys a stronghold level and an academy outright, studies forestry from the academy's tree and sees it
/// end.
TEST(ResearchJourney, AStudyStartedFromTheDetailsRunsInTheTimerBarAndEndsWithItsLevel) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    // The stronghold's level-up news stands over the city.
    Popup::CloseAll();
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_forestry")); }));
    ASSERT_TRUE(pathDot());
    EXPECT_FALSE(pathDot()->shouldEnable()) << "forestry is not studied yet";
    EXPECT_EQ(pathDot()->view->spriteProps().texture, pathDot()->styles.disabled.texture);
    EXPECT_EQ(litLinks(), 0);
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/journey_research_details.png");
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(kForestry); })) << "the city timer entry";
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(journey.screen.isOpen("research_details.rml"));
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0) << "the level runs until its end";
    EXPECT_FALSE(journey.screen.hasClass("research_timer_1", "hide")) << "the overlay's bar";

    // Where the server sells a second research queue, the city's bar keeps a place for it beside the running study,
    // locked until scholars are hired: a tap offers them for sale, or, once some are held, lists them for use.
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(
        user, {{"GameFeatureCohort", {{"Global", {{"SecondResearchQueueFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("SecondResearchQueueFeature"); }));
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const auto secondStudy = [&](std::string_view button) {
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("timer"))
            if (const std::string text = row->GetInnerText();
                text.find("Second research") != std::string::npos && text.find(button) != std::string::npos)
                return row;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(secondStudy("Unlock")); })) << journey.screen.text("timers");
    journey.screen.tap(secondStudy("Unlock")->GetElementById("timer_label"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Second Research Queue");
    EXPECT_EQ(journey.screen.text("gold_btn"), "Get more");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_single_item_popup.rml"); }));
    const int scholars = FavorItem::GetByUID("pi_second_scholars_1d")->id();
    journey.sandbox.setRecords(
        user, {{"EmpireInventory", {{std::to_string(scholars), {{"item_id", scholars}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("pi_second_scholars_1d")->getCount() == 1; }));
    journey.screen.tap(secondStudy("Unlock")->GetElementById("timer_label"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_second_scholars_1d"); }))
        << journey.screen.documents().size();
    journey.screen.tap("use_btn_pi_second_scholars_1d");
    ASSERT_TRUE(client.runUntil([] { return City::current()->secondResearchQueueActive(); }));
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["citybonus"]["1"]["research_queue"], 1);
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil([&] { return bool(secondStudy("Start")); })) << journey.screen.text("timers");

    // The study is called off from its own row of the bar once the player confirms, and begun again from its details.
    const auto studyCancel = [&] {
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("timer"))
            if (const Ref<rml::Element> cancel = row->GetElementById("timer_cancel"); cancel && cancel->IsVisible())
                return cancel;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(studyCancel()) << journey.screen.text("timers");
    // A tap on the study's row offers the speed-ups that research takes.
    const auto studyLabel = [&] {
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("timer"))
            if (const Ref<rml::Element> cancel = row->GetElementById("timer_cancel"); cancel && cancel->IsVisible())
                return row->GetElementById("timer_label");
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(studyLabel());
    journey.screen.tap(studyLabel());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_research_speedup_5m"); }));
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_TRUE(timerListed(kForestry)) << "nothing was used";
    ASSERT_TRUE(studyCancel()) << journey.screen.text("timers");
    journey.screen.tap(studyCancel());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("build_popup_no_image.rml"); }));
    EXPECT_EQ(journey.screen.text("message"), "Cancel this research? Half of its costs come back.");
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !timerListed(kForestry); }));
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0);
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(kForestry); }));
    ASSERT_TRUE(client.settle());

    // While the level runs, its details offer the speed-ups in place of the start, and a research speed-up ends it.
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    EXPECT_FALSE(journey.screen.isVisible("research_btn"));
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_research_speedup_5m"); }));
    journey.screen.tap("use_btn_pi_research_speedup_5m");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_forestry") == 1; }));
    ASSERT_TRUE(client.runUntil([] { return !timerListed(kForestry); }));
    // The dot and the link on the way from forestry to masonry light with forestry's first level, which opens
    // masonry; the other links wait.
    ASSERT_TRUE(client.runUntil([] { return pathDot() && pathDot()->shouldEnable(); }));
    ASSERT_TRUE(client.runUntil([] { return litLinks() == 1; })) << litLinks();
    EXPECT_EQ(pathDot()->view->spriteProps().texture, pathDot()->styles.enabled.texture);
    // Back leaves the speed-ups for the details, which have turned to the next level, and then the details.
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_TRUE(journey.screen.isVisible("research_btn")) << "the details turn to the next level";
    // The details' levels button lists what each level gives, from the first up to the one studied next.
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_information.rml"); }));
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/journey_research_information.png");
    EXPECT_EQ(journey.screen.text("title"), localize(Research::GetByUID("research_t_forestry")->getName()));
    EXPECT_TRUE(journey.screen.hasClass("info_level_1", "current")) << journey.screen.text("levels");
    EXPECT_TRUE(journey.screen.hasClass("info_level_2", "next"));
    EXPECT_FALSE(journey.screen.find("info_level_3")) << "levels past the next stay unlisted";
    EXPECT_NE(journey.screen.text("info_level_2").find("Level 2"), std::string::npos)
        << journey.screen.text("info_level_2");
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_information.rml"); }));
    EXPECT_TRUE(journey.screen.isOpen("research_details.rml"));
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_details.rml"); }));
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["research"]["1001"]["level"], 1);

    // The next level is bought outright from the same details page, with gold in place of its time.
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_now_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_forestry") == 2; }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(journey.screen.isOpen("research_details.rml"));
    EXPECT_FALSE(timerListed(kForestry)) << "nothing runs";
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["research"]["1001"]["level"], 2);

    // Instant study opens the page that completes a run of the tree's levels at once, the time paid in speed-ups.
    const auto buyNow = [&](std::string_view uid, int level) {
        ASSERT_TRUE(client.settle());
        Popup::CloseAll();
        researchScene()->onClickResearchTopic(uid);
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
        journey.screen.tap("details_btn");
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
        journey.screen.tap("research_now_btn");
        ASSERT_TRUE(client.runUntil([&] { return EmpireResearch::GetLevel(uid) == level; })) << uid;
    };
    buyNow("research_t_agriculture", 1);
    buyNow("research_t_agriculture", 2);
    buyNow("research_t_scholarship", 1);
    buyNow("research_t_instant_study", 1);
    // A study at its last level shows what it gives in place of its details; the node's popup closes by its own
    // button too.
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    researchScene()->onClickResearchTopic("research_t_instant_study");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_research_popup_v3.rml"); }));
    researchScene()->onClickResearchTopic("research_t_instant_study");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_mastered.rml"); }));
    EXPECT_FALSE(journey.screen.isOpen("research_details.rml"));
    EXPECT_EQ(journey.screen.text("title"), "Swift Study");
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_information.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("info_level_1", "current")) << "a mastered study lists its last level";
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_information.rml"); }));
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_mastered.rml"); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    // Swift Study also brings the guidance that tells which studies can begin now, and over the tree, once the
    // academy is opened again, the button that goes straight to the details of the next one.
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("anchored_btn"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("fast_research_btn"); }));
    EXPECT_EQ(journey.screen.find("fast_research_btn")->GetInnerText(), "Start next research");
    EXPECT_TRUE(journey.screen.hasClass("fast_research_btn", "gold_btn"));
    // The tree opens from its top below the button, so the tip and the instant study lie clear of it.
    for (const char* below : {"text_tip", "anchored_btn"})
        EXPECT_FALSE(journey.screen.overlap("fast_research_btn", below)) << below;
    journey.screen.shoot("research_next_button");
    journey.screen.tap("fast_research_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Masonry") << "the cheapest next level that can begin";
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_details.rml"); }));
    // A study held back by another leads to it: the row of the missing level scrolls the tree to that study and
    // marks it until it is tapped; its popup names the level that holds a reward, and closes.
    researchScene()->onClickResearchTopic("research_t_trade");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("req_research_t_masonry", "unmet"));
    journey.screen.tap("req_research_t_masonry");
    ASSERT_TRUE(client.runUntil(
        [&] { return hasFlickerOnElement(researchScene()->anchoredDocument(), "research_t_masonry"); }));
    EXPECT_FALSE(journey.screen.isOpen("research_details.rml"));
    researchScene()->onClickResearchTopic("research_t_masonry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    EXPECT_FALSE(hasFlickerOnElement(researchScene()->anchoredDocument(), "research_t_masonry"));
    EXPECT_EQ(journey.screen.text("reward_text"), "A reward waits at level 2");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_research_popup_v3.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered("anchored_btn"); }));
    const int before = technologyTreeLevels();
    journey.screen.tap("anchored_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_instant_research.rml"); }));
    EXPECT_EQ(journey.screen.text("steps_text"), "4 of 11 levels") << "as far as the stock reaches";
    EXPECT_TRUE(journey.screen.isVisible("shortfall"));
    journey.screen.tap("minus_btn");
    EXPECT_EQ(journey.screen.text("steps_text"), "3 of 11 levels");
    EXPECT_FALSE(journey.screen.isVisible("shortfall"));
    journey.screen.tap("plus_btn");
    EXPECT_EQ(journey.screen.text("steps_text"), "4 of 11 levels");
    EXPECT_TRUE(journey.screen.isVisible("shortfall"));
    journey.screen.tap("minus_btn");
    EXPECT_EQ(journey.screen.text("steps_text"), "3 of 11 levels");
    journey.screen.tap("complete_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_instant_research.rml"); }));
    EXPECT_EQ(technologyTreeLevels(), before + 3);
    // With the whole tree studied there is nothing left for the button to begin.
    journey.sandbox.setRecords(user, {{"research",
                                       {{"1001", {{"level", 3}, {"starts", false}, {"ends", false}}},
                                        {"1002", {{"level", 3}, {"starts", false}, {"ends", false}}},
                                        {"1003", {{"level", 4}, {"starts", false}, {"ends", false}}},
                                        {"1004", {{"level", 5}, {"starts", false}, {"ends", false}}},
                                        {"1006", {{"level", 3}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        return journey.screen.find("fast_research_btn")->GetInnerText() == "All research complete";
    })) << journey.screen.find("fast_research_btn")->GetInnerText();
    EXPECT_TRUE(journey.screen.hasClass("fast_research_btn", "disabled_btn"));
    EXPECT_FALSE(journey.screen.hasClass("fast_research_btn", "gold_btn"));
    journey.screen.tap("fast_research_btn");
    client.frames(3);
    EXPECT_FALSE(journey.screen.isOpen("research_details.rml"));

    // Fire Bolt's second level asks for the first hero at level 3. Until then its details say so in a row that leads
    // to the hero's experience, and once the hero stands there the level is bought.
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    journey.sandbox.setRecords(user, {{"research", {{"1101", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 1; }));
    pushDocument("explorer_dungeon_root.rml", {{"uid", "building_u_explorer_dungeon"}, {"slot", 5}});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("training_btn"); }));
    journey.screen.tap("training_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("lr_lr_eda_training/level_up_btn"); }));
    journey.screen.tap("lr_lr_eda_training/level_up_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.find("req_hero_level") != nullptr; }));
    EXPECT_EQ(journey.screen.text("req_hero_level/name"), "Hero level 3");
    EXPECT_TRUE(journey.screen.hasClass("req_hero_level", "unmet"));
    EXPECT_TRUE(journey.screen.hasClass("buy_level_btn", "disabled"));
    // The row leaves the details for the store of experience.
    journey.screen.tap("req_hero_level");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_FALSE(journey.screen.isOpen("explorer_dungeon_store_details.rml"));
    for (int i = 0; i < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++i) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("favor_tableview_popup.rml"));
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"level", 3}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Hero::GetDefaultHero() && Hero::GetDefaultHero()->level() == 3; }));
    // The hero's new level is announced first.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered("lr_lr_eda_training/level_up_btn"); }));
    journey.screen.tap("lr_lr_eda_training/level_up_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.hasClass("req_hero_level", "met"); }));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.hasClass("buy_level_btn", "disabled"); }));
    journey.screen.tap("buy_level_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 2; }));
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));

    // The explorer's training with its first rank complete offers the next rank, bought from the same details.
    journey.sandbox.setRecords(user, {{"research", {{"1101", {{"level", 3}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 3; }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("lr_lr_eda_training/rank_up_btn"); }));
    EXPECT_FALSE(journey.screen.isVisible("lr_lr_eda_training/level_up_btn"));
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/level_progress"), "3/3");
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/rank_up_currency_count"), "100");
    journey.screen.tap("lr_lr_eda_training/rank_up_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));
    EXPECT_EQ(journey.screen.text("next_title"), "Next rank: Mend, level 1");
    EXPECT_EQ(journey.screen.text("buy_level_btn"), "Rank up");
    // What the chain has given over its ranks, beside what the next level would make of it.
    EXPECT_TRUE(journey.screen.isVisible("gains_panel"));
    EXPECT_EQ(journey.screen.text("gain_1"), "Power1520") << "Fire Bolt's three levels, and Mend's first";
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.hasClass("buy_level_btn", "disabled"); }));
    journey.screen.tap("buy_level_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_mend") == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.text("gain_now_1") == "20"; }));
    EXPECT_EQ(journey.screen.text("gain_next_1"), "25") << "Mend at its second level gives 10 of power, not 5";
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/rank_progress"), "Rank 2");
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/level_progress"), "4/6");
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/title"), "Mend heals more");

    // With its last rank complete, the training shows the maxed mark in place of any button to buy.
    journey.sandbox.setRecords(user, {{"research", {{"1102", {{"level", 3}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("lr_lr_eda_training/max_btn"); }));
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/level_progress"), "6/6");
    EXPECT_EQ(journey.screen.text("lr_lr_eda_training/max_btn"), localize("buildheader_maxed_out"));
    for (const char* button : {"level_up_btn", "rank_up_btn", "go_research_btn"})
        EXPECT_FALSE(journey.screen.isVisible(std::string("lr_lr_eda_training/") + button)) << button;

    // A note that names a research tree opens that tree.
    closeAllNavDocuments();
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_city_advice"}, {"delivered", 1700000000}, {"data", R"({"uid":"research_combat"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(client.runUntil([] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_combat") &&
               researchScene()->getState() == STATE::OPENED;
    }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_c_drill")); }));
    EXPECT_EQ(journey.screen.text("bar_title"), "Combat");
    // The tree came after this player joined and waits for a second academy level: a notice over it says so, and its
    // instant research is held back.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("locked_div"); }));
    EXPECT_EQ(journey.screen.text("locked_tip"), "This tree opens once these stand:");
    EXPECT_EQ(journey.screen.text("locked_text"), "Academy level 2");
    for (const char* below : {"text_tip", "anchored_btn"})
        EXPECT_FALSE(journey.screen.overlap("locked_div", below)) << below;
    EXPECT_TRUE(journey.screen.hasClass("anchored_btn", "disabled_btn")) << "no instant research on a locked tree";
    journey.screen.shoot("research_locked_tree");

    // The enchanters' second warding asks for a storm blade of quality 3 and two refined iron: a tap on the iron's
    // row says how to get it and offers the materials for sale; once both are held the study begins.
    journey.sandbox.setRecords(user, {{"research", {{"4001", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_g_warding") == 1; }));
    ResearchConstant::OpenCategory(HeroesSourceContext({Hero::current()}, City::current()), "research_gear_buff");
    ASSERT_TRUE(client.runUntil([] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_gear_buff") &&
               researchScene()->getState() == STATE::OPENED;
    }));
    researchScene()->onClickResearchTopic("research_g_warding");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("req_storm_blade", "unmet"));
    EXPECT_EQ(journey.screen.text("req_storm_blade"), "Storm blade, quality 3");
    EXPECT_TRUE(journey.screen.hasClass("req_mat_iron3", "unmet"));
    journey.screen.tap("req_mat_iron3");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("requirement_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Materials needed");
    journey.screen.tap("on_get_more");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("button_pi_material_chest"); }))
        << "the chests of materials";
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    journey.sandbox.setRecords(user, {{"craftitem", {{"1", craftedPiece(1, 4, 3)}, {"2", craftedPiece(2, 1, 3)}}},
                                      {"EmpireCraftResource", {{"3", {{"item_id", 3}, {"item_count", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        return journey.screen.hasClass("req_storm_blade", "met") && journey.screen.hasClass("req_mat_iron3", "met");
    }));
    // The second warding also doubles the defence that helms give, which the first did not.
    EXPECT_EQ(journey.screen.text("benefits"), "Helm defence100%Troop defence1%2%");
    journey.screen.shoot("research_warding_benefits");
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(4001); })) << "the sandbox takes the gear and iron as met";
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const auto helmStats = [&](const char* shot) {
        pushDocument("crafting_equipment.rml", Value::map());
        // The list puts the helm before the blade.
        EXPECT_TRUE(client.runUntil([&] { return bool(journey.screen.find("2")); }));
        journey.screen.tap("1");
        EXPECT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
        const std::string stats = journey.screen.text("stats");
        journey.screen.shoot(shot);
        closeAllNavDocuments();
        EXPECT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));
        return stats;
    };
    const auto defence = [](const std::string& stats) {
        return stats.find("Troop defence") == std::string::npos ? std::string() : stats.substr(stats.rfind('+'));
    };
    EXPECT_EQ(defence(helmStats("gear_helm_unwarded")), "+3%") << "while the study runs";
    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_g_warding") == 2; }));
    EXPECT_EQ(defence(helmStats("gear_helm_warded")), "+6%");
}

/// When a study's time runs out on the player's clock before the kingdom's answer comes, the study counts as complete
/// at once and a toast says so; the kingdom's answer then confirms the level.
TEST(ResearchJourney, AStudyWhoseTimeRunsOutIsToldCompleteOnTime) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_forestry")); }));
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(kForestry); }));
    ASSERT_TRUE(client.settle());
    const Ref<EmpireResearch> record = EmpireResearch::Get(kForestry);
    ASSERT_TRUE(record && record->ends());
    const double ends = *record->ends();
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0);

    // The levels' list of the running study, open while the study ends, follows it.
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("info_btn"); }));
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_information.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("info_level_1", "next"));

    // The kingdom's time stands while the player's runs past the end.
    journey.sandbox.holdClock();
    const auto toldComplete = [] {
        for (const Toast& toast : Toasts::getToasts())
            if (toast.unlocalized_title == "toasts_research_complete_title")
                return true;
        return false;
    };
    EXPECT_FALSE(toldComplete());
    client.skip(ends - serverTime() + 1);
    EXPECT_TRUE(client.advanceUntil(toldComplete, 5)) << "the toast comes on time";
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 1) << "complete by the player's clock";
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.hasClass("info_level_1", "current"); }))
        << "the open list follows the level";
    EXPECT_TRUE(journey.screen.hasClass("info_level_2", "next"));
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_information.rml"); }));
    closeAllNavDocuments();
    journey.screen.shoot("research_complete_on_time");

    const double kingdom = journey.sandbox.holdClock(false);
    journey.sandbox.advanceClock(std::max(0.0, ends - kingdom) + 1);
    EXPECT_TRUE(client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["research"]["1001"]["level"] == 1;
    })) << "the kingdom confirms the level";
    EXPECT_TRUE(client.runUntil([&] { return !record->ends(); }));
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 1);
}

/// Before instant research is learnt, the tree's "Instant Research" leads to the gold store. The tree rests under the
/// store and is there again when the player comes back; a memory warning while the store lies over it closes it.
TEST(ResearchJourney, TheTreeRestsUnderTheGoldStoreAndAMemoryWarningThereClosesIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    const auto openStore = [&] {
        City::current()->openAcademy("research_technology");
        ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered("anchored_btn"); }));
        journey.screen.tap("anchored_btn");
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
            << testing::PrintToString(journey.screen.documents());
    };
    ASSERT_NO_FATAL_FAILURE(openStore());
    EXPECT_FALSE(journey.screen.isOpen("v_instant_research.rml")) << "instant research is not learnt yet";
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::PAUSED; }))
        << "the tree rests under the store";
    journey.screen.shoot("research_gold_store");
    for (int press = 0; press < 4 && journey.screen.isOpen("gold_store_page.rml"); ++press) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    // Back from the store without a new opening, the tree shows again and still rests; a memory warning while it is
    // the scene in front leaves it.
    ASSERT_TRUE(client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("ResearchScene");
    })) << "the tree is there again";
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("research_t_forestry"); }));
    ASSERT_TRUE(researchScene());
    EXPECT_EQ(researchScene()->getState(), STATE::PAUSED);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationMemoryWarning);
    client.advance(0.5);
    EXPECT_TRUE(researchScene()) << "the tree in front keeps its memory";

    ASSERT_NO_FATAL_FAILURE(openStore());
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::PAUSED; }));
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationMemoryWarning);
    EXPECT_TRUE(client.runUntil([] { return !researchScene(); })) << "the resting tree lets its memory go";
}

/// Command's second level asks for the alliance's Bulwark: its details list the study as unmet, and for a player in no
/// alliance its row offers to join one.
TEST(ResearchJourney, ALevelThatAsksForAnAllianceStudyLeadsAPlayerWithoutOneToJoinAnAlliance) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    // The combat tree opens at the academy's second level.
    const Ref<SyncedBuilding> academy = City::current()->getBuildingAtSlot(11);
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = academy->uid(), .slot_id = 11, .building = academy}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([&] { return academy->getLevel() == 2 && !academy->inInstantAction(); }));
    // Command stands at its first level, over the studies that lead to it.
    const auto studied = [](int level) { return Value{{"level", level}, {"starts", false}, {"ends", false}}; };
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"research", {{"2001", studied(2)}, {"2003", studied(1)}, {"2004", studied(1)}, {"2006", studied(1)}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_c_command") == 1; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    City::current()->openAcademy("research_combat");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_c_command")); }));
    researchScene()->onClickResearchTopic("research_c_command");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("req_research_a_bulwark"); }))
        << journey.screen.text("requirements");
    EXPECT_TRUE(journey.screen.hasClass("req_research_a_bulwark", "unmet"));
    EXPECT_NE(journey.screen.text("req_research_a_bulwark").find("Bulwark"), std::string::npos)
        << journey.screen.text("req_research_a_bulwark");
    journey.screen.shoot("research_alliance_requirement");
    journey.screen.tap("req_research_a_bulwark");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("alliance_joinalliance_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    client.frames(3);
    journey.screen.shoot("research_alliance_requirement_join");

    // In an alliance, the same row leads to the alliance's tree, at Bulwark.
    Popup::CloseAll();
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(foundAlliance(client, journey.screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    City::current()->openAcademy("research_combat");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_c_command")); }));
    researchScene()->onClickResearchTopic("research_c_command");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("req_research_a_bulwark"); }));
    journey.screen.tap("req_research_a_bulwark");
    const auto allianceTree = [] {
        const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kAllianceSceneId);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<ResearchSceneController>();
    };
    ASSERT_TRUE(client.runUntil([&] {
        return allianceTree() && allianceTree()->getState() == STATE::OPENED &&
               allianceTree()->page_uid == std::optional<std::string>("research_alliance_growth");
    })) << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("research_a_bulwark"); }));
    EXPECT_FALSE(journey.screen.isOpen("alliance_joinalliance_popup.rml"));
    client.frames(3);
    journey.screen.shoot("research_alliance_requirement_tree");

    // The founder marks Bulwark as the study that members should give to first: its node shows the mark, which moves
    // to Shared Harvest once that is marked in turn.
    const auto marked = [](const char* uid) {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(Research::GetByUID(uid)->id());
        return record && record->marked_important();
    };
    const auto markFromPopup = [&](const char* uid) {
        allianceTree()->onClickResearchTopic(uid);
        if (!client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }) ||
            !client.runUntil([&] { return journey.screen.isVisible("mark_btn"); }))
            return false;
        journey.screen.tap("mark_btn");
        return client.runUntil([&] { return marked(uid); });
    };
    const auto markShown = [&](const char* uid) {
        return !journey.screen.hasClass(std::string(uid) + "/important_icon", "hide");
    };
    ASSERT_TRUE(markFromPopup("research_a_bulwark"));
    EXPECT_TRUE(client.runUntil([&] { return markShown("research_a_bulwark") && !markShown("research_a_harvest"); }));
    EXPECT_FALSE(journey.screen.isVisible("mark_btn")) << "a marked study offers no mark";
    Popup::CloseAll();
    // A mark that the kingdom refuses leaves the mark where it was, and the button back for another tap.
    journey.sandbox.fail({.match = "allianceresearch/mark_important", .count = 1});
    allianceTree()->onClickResearchTopic("research_a_harvest");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("mark_btn"); }));
    journey.screen.tap("mark_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("mark_btn"); }));
    EXPECT_FALSE(marked("research_a_harvest"));
    EXPECT_TRUE(marked("research_a_bulwark"));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(markFromPopup("research_a_harvest"));
    EXPECT_TRUE(client.runUntil([&] { return !marked("research_a_bulwark"); })) << "one study holds the mark";
    EXPECT_TRUE(client.runUntil([&] { return markShown("research_a_harvest") && !markShown("research_a_bulwark"); }));
    journey.screen.shoot("alliance_study_marked");
    Popup::CloseAll();

    // The member gives the stone and the wood of Bulwark's first level, which the alliance then holds; Command's second
    // level takes it as met, and so does the kingdom when the study begins.
    allianceTree()->onClickResearchTopic("research_a_bulwark");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    // The first gift fails on the kingdom's side: the player is told, gives nothing, and may give again.
    journey.sandbox.fail({.match = "allianceresearch/donate", .count = 1});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("req_cur_stone/right_btn"); }));
    journey.screen.tap("req_cur_stone/right_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(AllianceResearch::GetLevel("research_a_bulwark"), 0);
    for (const char* give : {"req_cur_stone/right_btn", "req_cur_wood/right_btn"}) {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible(give); })) << give;
        journey.screen.tap(give);
        client.advance(0.5);
    }
    // The level's study then takes its time, which the kingdom sees out.
    const auto bulwark = [] {
        return AllianceResearch::GetForAlliance(Research::GetByUID("research_a_bulwark")->id());
    };
    ASSERT_TRUE(client.runUntil([&] { return bulwark() && bulwark()->isResearching(); }));
    // The alliance's tree reads the alliance's records, not the member's own: Bulwark's node runs, and shows the
    // alliance's level once it is reached.
    EXPECT_TRUE(
        client.runUntil([&] { return journey.screen.hasClass("research_a_bulwark/research_topic", "node_actived"); }));
    // The list of its levels, open meanwhile, follows the alliance's level: the first level is next, then the
    // current one with the second next.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("info_btn"); }));
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_information.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("info_level_1")); }));
    EXPECT_TRUE(journey.screen.hasClass("info_level_1", "next"));
    EXPECT_FALSE(journey.screen.find("info_level_2"));
    journey.sandbox.advanceClockPast(*bulwark()->ends());
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_bulwark") == 1; }));
    EXPECT_TRUE(client.runUntil([&] {
        return journey.screen.find("info_level_2") && journey.screen.hasClass("info_level_1", "current") &&
               journey.screen.hasClass("info_level_2", "next");
    })) << journey.screen.text("levels");
    journey.screen.shoot("alliance_study_levels_follow");
    closeAllNavDocuments();
    EXPECT_TRUE(client.runUntil([&] {
        return journey.screen.text("research_a_bulwark/point_ratio") == localize("researchtree_level", {{"level", 1}});
    })) << journey.screen.text("research_a_bulwark");
    // The alliance's tree lies over the academy's, which the row led from: both close.
    allianceTree()->forceClose();
    ASSERT_TRUE(client.runUntil([&] { return !allianceTree(); }));
    if (researchScene())
        researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }))
        << SceneManager::GetInstance().getActiveSceneName().value_or("none");
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    City::current()->openAcademy("research_combat");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_c_command")); }));
    researchScene()->onClickResearchTopic("research_c_command");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.hasClass("req_research_a_bulwark", "met"); }))
        << journey.screen.text("requirements");
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(2006); })) << "the kingdom counts the alliance's level";
}

/// A member of an alliance asks it for help with a running study from the bar over the research tree; once asked, the
/// bar offers the speed-ups in its place.
TEST(ResearchJourney, AMemberAsksTheAllianceForHelpWithAStudyFromTheTreesTimerBar) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("create_btn"); }));
    journey.screen.type("name_field", "Lamp Keepers");
    journey.screen.type("tag_field", "LMP");
    journey.screen.tap("create_btn");
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_forestry")); }));
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(kForestry); }));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.hasClass("research_timer_1", "hide"); }));
    ASSERT_TRUE(client.runUntil([&] {
        return journey.screen.text("research_timer_1/timebar_speedup_btn") == localize("timer_help_button");
    })) << journey.screen.text("research_timer_1");
    EXPECT_TRUE(journey.screen.hasClass("research_timer_1/timebar_speedup_btn", "gold_btn"));
    journey.screen.shoot("research_timer_help");
    journey.screen.tap("research_timer_1/timebar_speedup_btn");
    const std::string mark = AllianceUtils::formatHelpKey(g_kResearchHelp, kForestry);
    ASSERT_TRUE(client.runUntil([&] {
        const auto found = City::current()->user_helps.find(mark);
        return found != City::current()->user_helps.end() && found->second == mark;
    })) << "the sandbox took the request";
    ASSERT_TRUE(client.runUntil([&] {
        return journey.screen.text("research_timer_1/timebar_speedup_btn") == localize("timer_speedup_button");
    })) << journey.screen.text("research_timer_1");
    EXPECT_FALSE(journey.screen.hasClass("research_timer_1/timebar_speedup_btn", "gold_btn"));
    journey.screen.tap("research_timer_1/timebar_speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_research_speedup_5m"); }));
}

/// Masonry's second level ends on its timer with a chest: the chest's popup says what it holds, and the chest is the
/// player's. The explorer's arcana, still held back by a study of the academy, lead there.
TEST(ResearchJourney, AStudyThatEndsWithAChestShowsWhatTheChestHolds) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    // The second level asks for a second academy level.
    const Ref<SyncedBuilding> academy = City::current()->getBuildingAtSlot(11);
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = academy->uid(), .slot_id = 11, .building = academy}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([&] { return academy->getLevel() == 2 && !academy->inInstantAction(); }));
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"research",
                                       {{"1001", {{"level", 1}, {"starts", false}, {"ends", false}}},
                                        {"1003", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_masonry") == 1; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const double chests = FavorItem::GetByUID("pi_scholars_chest")->getCount();

    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_masonry")); }));
    researchScene()->onClickResearchTopic("research_t_masonry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(1003); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("reward_chest_popup.rml"); }));
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_masonry"), 2);
    EXPECT_EQ(journey.screen.text("title"), "Research Reward");
    EXPECT_EQ(journey.screen.text("description"), "Your scholars found a chest.");
    EXPECT_EQ(journey.screen.text("status"), localize(FavorItem::GetByUID("pi_scholars_chest")->getName()));
    const std::string held = journey.screen.text("rows");
    for (const char* item : {"pi_research_speedup_5m", "pi_food_10k"})
        EXPECT_NE(held.find(FavorItem::GetByUID(item)->localizedName()), std::string::npos) << held;
    // The study that Masonry opens sparkles only once the chest's popup is gone: its sparkles would lie over it.
    const Ref<rml::Document> tree = researchScene()->anchoredDocument();
    const auto sparkling = [&] {
        journey.screen.shoot("research_tree_sparkles");
        const std::vector<int> sparkles = ResearchEffects::UnlockSparkles(tree);
        return std::ranges::count_if(sparkles, [](int handle) { return ParticleUtils::cxt()->hasEmitter(handle); });
    };
    journey.screen.shoot("research_reward_chest");
    EXPECT_FALSE(client.advanceUntil([&] { return sparkling() > 0; }, 1)) << "no sparkles over the popup";
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("reward_chest_popup.rml"); }));
    EXPECT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_scholars_chest")->getCount() == chests + 1; }))
        << "the sandbox gives the chest with the level";
    ASSERT_TRUE(client.runUntil([&] { return sparkling() > 0; })) << "the new study sparkles once the popup is gone";
    journey.screen.shoot("research_tree_sparkles");
    const std::vector<int> sparkles = ResearchEffects::UnlockSparkles(tree);

    // The explorer's arcana wait for Scholarship: their row says which tree to study first, and leads there. The
    // tree's sparkles end with it.
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    for (const int handle : sparkles)
        EXPECT_FALSE(ParticleUtils::cxt()->hasEmitter(handle)) << handle;
    pushDocument("explorer_dungeon_root.rml", {{"uid", "building_u_explorer_dungeon"}, {"slot", 5}});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("training_btn"); }));
    journey.screen.tap("training_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("lr_lr_eda_arcana/go_research_btn"); }));
    EXPECT_EQ(journey.screen.text("lr_lr_eda_arcana/go_research_tip"), "Research Technology first.");
    EXPECT_EQ(journey.screen.text("lr_lr_eda_arcana/title"), "Learn to Sunder armour");
    for (const char* button : {"level_up_btn", "rank_up_btn", "max_btn", "level_progress"})
        EXPECT_FALSE(journey.screen.isVisible(std::string("lr_lr_eda_arcana/") + button)) << button;
    EXPECT_TRUE(journey.screen.isVisible("lr_lr_eda_training/level_up_btn")) << "the training is open";
    // Each title reads on one line across its row, above the progress and the button with its price.
    EXPECT_EQ(journey.screen.find("lr_lr_eda_training/title")->GetClientHeight(),
              journey.screen.find("lr_lr_eda_arcana/title")->GetClientHeight());
    EXPECT_FALSE(journey.screen.overlap("lr_lr_eda_training/title", "lr_lr_eda_training/level_up_btn"));
    EXPECT_TRUE(client.advanceUntil([] { return Toasts::getToasts().empty(); }, 30));
    journey.screen.shoot("research_linear_go");
    journey.screen.tap("lr_lr_eda_arcana/go_research_btn");
    ASSERT_TRUE(client.runUntil([] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_technology") &&
               researchScene()->getState() == STATE::OPENED;
    }));
}

/// The academy's third level asks for Scholarship: its upgrade page lists the study as unmet, gold does not stand in
/// for it, its row leads to it on the tree, and once it is complete the upgrade begins. At the second level the
/// military studies open from the same page.
TEST(ResearchJourney, AnAcademyLevelThatAsksForAStudyWaitsForIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    constexpr int kAcademy = 11;
    const auto at = [](int slot) { return City::current()->getBuildingAtSlot(slot); };
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.1", {{"level", 3}}}, {"1.11", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return at(1)->getLevel() == 3 && at(kAcademy)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto openUpgrade = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kAcademy, 0);
        client.advance(0.4);
        tapSlot(client, kAcademy);
        tapSlot(client, kAcademy);
        return client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3) &&
               client.runUntil([&] { return bool(journey.screen.find("right_image_research_t_scholarship")); });
    };
    ASSERT_TRUE(openUpgrade());
    EXPECT_NE(journey.screen.text("requirements").find("Scholarship level 1"), std::string::npos)
        << journey.screen.text("requirements");
    journey.screen.shoot("research_building_requirement");
    journey.screen.tap("upgrade_btn");
    client.advance(1);
    EXPECT_FALSE(at(kAcademy)->isInProgress()) << "the academy waits for the study";
    // Gold finishes the work but does not stand in for the study: the sandbox refuses, and the academy stays.
    ASSERT_TRUE(journey.screen.isVisible("instant_btn"));
    journey.screen.tap("instant_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("description"), "A study of the academy must be completed first.");
    journey.screen.shoot("research_building_refused");
    EXPECT_EQ(at(kAcademy)->getLevel(), 2);
    EXPECT_FALSE(at(kAcademy)->isInProgress());
    Popup::CloseAll();

    // The study's row leads to it, on the tree of the academy.
    ASSERT_TRUE(openUpgrade());
    journey.screen.tap("right_image_research_t_scholarship");
    ASSERT_TRUE(client.runUntil([] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_technology") &&
               researchScene()->getState() == STATE::OPENED;
    })) << testing::PrintToString(journey.screen.documents());
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return !researchScene(); }));

    // The second level opens the military studies, a group of three trees: the page tells how far the player has come
    // in each, and the group opens on the first of them.
    // One tap opens the academy's own page; two in a row would open its upgrade.
    const auto openAcademyPage = [&] {
        for (int tap = 0; tap < 3; ++tap) {
            closeAllNavDocuments();
            CityScene::GetInstance()->moveToTarget(kAcademy, 0);
            client.advance(0.4);
            tapSlot(client, kAcademy);
            if (client.advanceUntil([&] { return journey.screen.isVisible("academy_group_research_group_military"); },
                                    3))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(openAcademyPage()) << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("academy_group_tree_research_combat"), "Combat: 0 of 22");
    EXPECT_EQ(journey.screen.text("academy_group_tree_research_gear_buff"), "Gear: 0 of 2");
    EXPECT_EQ(journey.screen.text("academy_group_tree_research_march"), "March: 0 of 7");
    journey.screen.tap("academy_group_research_group_military");
    ASSERT_TRUE(client.runUntil([] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_combat") &&
               researchScene()->getState() == STATE::OPENED;
    })) << testing::PrintToString(journey.screen.documents());
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return !researchScene(); }));
    // The march tree, open now too, holds the study that lets a rally's leader send it early.
    ASSERT_TRUE(openAcademyPage()) << testing::PrintToString(journey.screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("research_march"); }));
    journey.screen.tap("research_march");
    ASSERT_TRUE(client.runUntil([&] {
        return researchScene() && researchScene()->page_uid == std::optional<std::string>("research_march") &&
               researchScene()->getState() == STATE::OPENED && journey.screen.find("research_c_rallytimereduction");
    })) << testing::PrintToString(journey.screen.documents());
    client.advance(1);
    journey.screen.shoot("research_march_tree");
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return !researchScene(); }));

    journey.sandbox.setRecords(user, {{"research", {{"1004", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_scholarship") == 1; }));
    ASSERT_TRUE(openUpgrade());
    journey.screen.tap("upgrade_btn");
    EXPECT_TRUE(client.runUntil([&] { return at(kAcademy)->isInProgress(); }));
}

/// Trade's third level takes a minute's speed-up as well as food and wood: its details list the item among what it
/// takes, and the study spends one when it begins. A marketplace at its third level halves trade's time: the details
/// say so, and the kingdom times the study alike.
TEST(ResearchJourney, ATradeLevelThatTakesASpeedUpListsItAndSpendsIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    const std::int64_t user = User::current()->id();
    // Forestry and masonry open the tree's rows up to trade; masonry's chest is not this journey's.
    journey.sandbox.setRecords(user,
                               {{"research",
                                 {{"1001", {{"level", 1}, {"starts", false}, {"ends", false}}},
                                  {"1003", {{"level", 2}, {"starts", false}, {"ends", false}}},
                                  {"1006", {{"level", 2}, {"starts", false}, {"ends", false}}}}},
                                {"building", {{"1.12", {{"building_id", 13}, {"level", 3}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_trade") == 2; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("trade_study_speed") == 0.5; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const FavorItem* minute = FavorItem::GetByUID("pi_speedup_1m");
    const double held = minute->getCount();
    ASSERT_GE(held, 1);
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_trade")); }));
    researchScene()->onClickResearchTopic("research_t_trade");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("req_pi_speedup_1m")); }))
        << journey.screen.text("requirements");
    EXPECT_TRUE(journey.screen.hasClass("req_pi_speedup_1m", "met"));
    EXPECT_NE(journey.screen.text("req_pi_speedup_1m").find("1 Minute Speed-Up"), std::string::npos)
        << journey.screen.text("req_pi_speedup_1m");
    const std::string shownTime = journey.screen.text("research_time");
    journey.screen.shoot("research_item_cost");
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(1006); }));
    EXPECT_TRUE(client.runUntil([&] { return minute->getCount() == held - 1; })) << minute->getCount();
    const Value study = journey.sandbox.savedPlayer(user)["records"]["research"]["1006"];
    const double seconds = study["ends"].number() - study["starts"].number();
    EXPECT_LE(seconds, 20) << "the level's 40 seconds, halved by the marketplace";
    EXPECT_GE(seconds, 15);
    EXPECT_EQ(shownTime, NumberFormatter::formatTimer(seconds)) << "the details showed the kingdom's time";
}

/// A player whose earlier studies came with the kingdom buys Swift Study outright; once the academy is opened again the
/// button to the next study lies below the top bar, where a tap reaches it.
TEST(ResearchJourney, TheNextStudyButtonLiesBelowTheTopBarAfterAStudyIsBoughtOutright) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"research",
                                 {{"1001", {{"level", 2}, {"starts", false}, {"ends", false}}},
                                  {"1002", {{"level", 2}, {"starts", false}, {"ends", false}}},
                                  {"1004", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_scholarship") == 1; }));
    Popup::CloseAll();
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.settle());
    researchScene()->onClickResearchTopic("research_t_instant_study");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    journey.screen.tap("research_now_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_instant_study") == 1; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("fast_research_btn"); }));
    ASSERT_TRUE(client.settle());
    const Ref<rml::Element> bar = journey.screen.find("main_bar");
    ASSERT_TRUE(bar);
    EXPECT_GE(journey.screen.find("fast_research_btn")->GetRenderedBounds().top(), bar->GetRenderedBounds().bottom())
        << "the button starts under the top bar";
    journey.screen.tap("fast_research_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));

    // The study the button offers is bought from those details as well; the tree counts its level.
    const int before = technologyTreeLevels();
    const std::string offered = journey.screen.text("title");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered("research_now_btn"); }));
    journey.screen.tap("research_now_btn");
    ASSERT_TRUE(client.runUntil([&] { return technologyTreeLevels() == before + 1; })) << offered;
    EXPECT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(journey.screen.hasClass("fast_research_btn", "disabled_btn")) << "the next study is offered again";
}

/// A player who keeps a second premium currency sees both balances on the details of a study, beside the gold price;
/// the bar follows the kingdom's changes and a tap on a balance leads to the gold store. With gold alone it stays away.
TEST(ResearchJourney, TheDetailsOfAStudyShowEveryPremiumCurrencyThePlayerKeeps) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    const auto openForestry = [&] {
        City::current()->openAcademy("research_technology");
        ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
        ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_forestry")); }));
        researchScene()->onClickResearchTopic("research_t_forestry");
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
        journey.screen.tap("details_btn");
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
        ASSERT_TRUE(client.settle());
    };
    const auto balance = [&](std::string_view uid) {
        const Ref<rml::Element> bar = journey.screen.find("favor_bar_container");
        const Ref<rml::Element> cell = bar ? bar->GetElementById("nav_" + std::string(uid)) : nullptr;
        const Ref<rml::Element> amount = cell ? cell->GetElementById("amount") : nullptr;
        return amount ? amount->GetInnerText() : std::string("(none)");
    };

    ASSERT_NO_FATAL_FAILURE(openForestry());
    EXPECT_TRUE(journey.screen.hasClass("favor_bar_container", "hide")) << "gold alone stands in the top bar";
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    Popup::CloseAll();

    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"MultiCurrHUDFeature", serverTime() - 1}}}}},
                                      {"user", {{std::to_string(user), {{"favor", 1200}}}}},
                                      {"EmpireCurrency", {{"105", {{"balance", 50}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return GameFeatureProvince::isActive("MultiCurrHUDFeature") && User::current()->favor() == 1200; }));
    ASSERT_NO_FATAL_FAILURE(openForestry());
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.hasClass("favor_bar_container", "hide"); }));
    EXPECT_EQ(balance("cur_favor"), "1,200");
    EXPECT_EQ(balance("cur_crown_shard"), "50");
    journey.screen.shoot("research_details_premium_bar");

    journey.sandbox.setRecords(user, {{"EmpireCurrency", {{"105", {{"balance", 75}}}}}});
    EXPECT_TRUE(client.runUntil([&] { return balance("cur_crown_shard") == "75"; })) << balance("cur_crown_shard");

    journey.screen.tap(journey.screen.find("favor_bar_container")->GetElementById("nav_cur_crown_shard"));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(journey.screen.documents());
}

/// Agriculture's third level halves the work on farms as well: the farm's next level, two minutes before, takes eighty
/// seconds once the study is bought, on the farm's page and in the kingdom's own count.
TEST(ResearchJourney, AgricultureThatSpeedsTheFarmsShortensAFarmsNextLevel) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.1", {{"level", 5}}}, {"1.21", {{"level", 4}}}}},
                                      {"research", {{"1002", {{"level", 2}, {"starts", false}, {"ends", false}}}}}});
    const auto farm = [] { return City::current()->getBuildingAtSlot(kFarm); };
    ASSERT_TRUE(client.runUntil(
        [&] { return farm()->getLevel() == 4 && EmpireResearch::GetLevel("research_t_agriculture") == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto farmsNextLevelTakes = [&] {
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        tapSlot(client, kFarm);
        EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("build_time"); }, 3))
            << testing::PrintToString(journey.screen.documents());
        return journey.screen.text("build_time");
    };
    EXPECT_EQ(farmsNextLevelTakes(), "02:00");
    closeAllNavDocuments();
    client.advance(0.4);

    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_agriculture")); }));
    researchScene()->onClickResearchTopic("research_t_agriculture");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(client.settle());
    const std::string benefits = journey.screen.text("benefits");
    EXPECT_NE(benefits.find("Farm Construction Speed"), std::string::npos) << benefits;
    EXPECT_NE(benefits.find("50%"), std::string::npos) << benefits;
    journey.screen.shoot("research_farm_construction_speed");
    journey.screen.tap("research_now_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_agriculture") == 3; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("farm_construction_speed") > 0; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    EXPECT_EQ(farmsNextLevelTakes(), "01:20");
    journey.screen.shoot("farm_upgrade_faster");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isUncovered("upgrade_btn"); }, 3));
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return farm()->isInProgress() && !farm()->_expected(); }));
    const Value saved = journey.sandbox.savedPlayer(user)["records"]["building"]["1.21"];
    EXPECT_EQ(saved["ends"].number() - saved["starts"].number(), 80) << "the kingdom counts the same time";
}

} // namespace
} // namespace veldrane
