#include "../cityscene/CitySceneFixture.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/timers/BrtUtil.h"
#include "game/cityscene/CameraUtils.h"
#include "game/items/currency/Currency.h"
#include "game/quests/HightLightController.h"
#include "game/quests/QuestQueue.h"
#include "game/quests/RewardsUtil.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/research/Research.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "support/Records.h"

namespace veldrane {
namespace {

class QuestGuidanceTest : public CitySceneFixture {
protected:
    static PackedQuest questOf(const CountMap& requirements) {
        return {.quest_id = 9100, .category = "quest_category_build", .requirements = requirements};
    }
};

TEST_F(QuestGuidanceTest, TheQueueWalksPastWhatIsDoneAndOffersTheNextStep) {
    EXPECT_FALSE(QuestQueue({}).canProgress());

    const std::vector<PackedQuest> line = {
        questOf({}),
        questOf({{kFarm, 1}}),
        questOf({{kWall, 99}}),
        questOf({{"research_t_forestry", 1}}),
        questOf({{"count_building_c_rural_farm", 2}}),
    };
    client.expectLog("Couldn't load data for building uid research_t_forestry");
    QuestQueue queue(line);
    EXPECT_TRUE(queue.canProgress());
    EXPECT_EQ(queue.currentQuestIndex(), 5u);
    ASSERT_TRUE(queue.getNextQuestDocFunction());

    syncBuilding(23, kFarm, 1, working("build", 30));
    EXPECT_TRUE(queue.getNextBuildQuestDocFunction());
    syncBuilding(23, kFarm, 1, {{"action", false}, {"starts", false}, {"ends", false}});
    queue.updateEmpireQuests();
    EXPECT_FALSE(queue.canProgress());
    EXPECT_FALSE(queue.getNextQuestDocFunction());
}

/// The idle builder's Start follows a quest that asks for two farms to a free plot for the second one, where it found
/// no building of that name and did nothing, and the plot's list marks the farm.
TEST_F(QuestGuidanceTest, TheIdleBuildersStartLeadsAQuestForTwoFarmsToAFreePlot) {
    setFeature("RecommendedQuestFeature");
    UlvQuestController::GetInstance();
    for (const int done : {1001, 1002, 1003, 1004})
        syncRecord("empire_quest", std::to_string(done), {{"status", 2}});
    ASSERT_EQ(EmpireQuest::GetFirstRecommendedQuestByCategory("quest_category_build")->quest_id, 1005);
    BrtUtil::GotoFirstQuestBuilding();
    client.advance(3);
    ASSERT_TRUE(screen.isOpen("build_list.rml")) << "a plot's list of buildings, where it opened nothing";
    const Ref<rml::Element> farm = screen.find(kFarm);
    ASSERT_TRUE(farm) << "the list offers the farm";
    EXPECT_TRUE(hasFlickerOnElement(farm->GetOwnerDocument(), kFarm)) << "the Start marks nothing on the list";
}

/// The idle builders' Start for the stronghold's next level, which waits for the wall, opens the wall's page and marks
/// its Upgrade, as the quest's own Go leads.
TEST_F(QuestGuidanceTest, TheIdleBuildersStartForALevelThatWaitsForTheWallOpensTheWallsMarkedPage) {
    setFeature("RecommendedQuestFeature");
    UlvQuestController::GetInstance();
    syncBuilding(1, kStronghold, 2);
    for (int done = 1001; done <= 1011; ++done)
        syncRecord("empire_quest", std::to_string(done), {{"status", 2}});
    ASSERT_EQ(EmpireQuest::GetFirstRecommendedQuestByCategory("quest_category_build")->uid,
              "quest_upgrade_stronghold_3");
    BrtUtil::GotoFirstQuestBuilding();
    const std::string wallPage(BuildingDocuments::GetRmlName(kWall));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(wallPage); })) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return hasFlickerOnElement(screen.document(wallPage), "upgrade_btn"); }))
        << "the wall's Upgrade is not marked";
}

/// The quest's own Go, for two farms with one standing, glides to a free plot of the fields and points at it; a tap
/// there offers the farm and marks it on the list, whether the Go was the quest bar's or the quests page's.
TEST_F(QuestGuidanceTest, TheGoOfAQuestForTwoFarmsPointsAtAFreePlotThatOffersTheFarm) {
    setFeature("RecommendedQuestFeature");
    UlvQuestController::GetInstance();
    for (const int done : {1001, 1002, 1003, 1004})
        syncRecord("empire_quest", std::to_string(done), {{"status", 2}});
    const std::optional<PackedQuest> quest = EmpireQuest::GetFirstRecommendedQuestByCategory("quest_category_build");
    ASSERT_TRUE(quest);
    ASSERT_EQ(quest->quest_id, 1005);
    EXPECT_NE(UlvQuestController::getClickStatusArgs(*quest).status, CameraUtils::kNoCamera) << "the quest has a Go";
    UlvQuestController::gotoQuest(*quest);
    client.advance(3);
    const std::optional<int> plot = scene().questBarSlot();
    ASSERT_TRUE(plot) << "the hand points somewhere";
    EXPECT_FALSE(at(*plot)) << "at a free plot";
    tap(*plot);
    client.advance(1);
    ASSERT_TRUE(screen.isOpen("build_list.rml")) << "the plot's list of buildings";
    const Ref<rml::Element> farm = screen.find(kFarm);
    ASSERT_TRUE(farm) << "the list offers the farm";
    EXPECT_TRUE(hasFlickerOnElement(farm->GetOwnerDocument(), kFarm)) << "the Go marks nothing on the list";
    screen.shoot("quest_go_build_list");
}

TEST_F(QuestGuidanceTest, AFollowedBuildQuestFlickersItsCellOnTheBuildList) {
    HightLightController& guidance = HightLightController::getInstance();
    guidance.setClickedQuest("quest_build_logcamp");
    pushDocument("build_list.rml", {{"slot_id", 23}});
    client.frames(3);
    const Ref<rml::Element> cell = screen.find("building_c_rural_logcamp");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(hasFlickerOnElement(cell->GetOwnerDocument(), "building_c_rural_logcamp"));
    ASSERT_TRUE(guidance.getCurrentStep());
    EXPECT_EQ(guidance.getCurrentStep()->doc, "build_list.rml");

    guidance.cleanAll();
    EXPECT_FALSE(hasFlickerOnElement(cell->GetOwnerDocument(), "building_c_rural_logcamp"));
    EXPECT_FALSE(guidance.getClickedQuest());
}

/// A build quest whose building waits for the stronghold's next level: the plot's list says so on the building's row,
/// which the guidance leaves unmarked.
TEST_F(QuestGuidanceTest, AFollowedBuildQuestLeavesALockedRowOfTheBuildListUnmarked) {
    constexpr const char* kAcademy = "building_c_urban_academy";
    syncBuilding(1, kStronghold, 1);
    HightLightController& guidance = HightLightController::getInstance();
    guidance.setClickedQuest("quest_build_academy");
    pushDocument("build_list.rml", {{"slot_id", 11}});
    client.frames(3);
    const Ref<rml::Element> row = screen.find(kAcademy);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetElementById("state")->GetInnerText(), "Needs Stronghold level 2") << "the row says why";
    EXPECT_FALSE(hasFlickerOnElement(row->GetOwnerDocument(), kAcademy)) << "the guidance marks a locked row";
    EXPECT_FALSE(row->GetOwnerDocument()->GetElementById(TapSliceHandler::kHandId));
    EXPECT_FALSE(guidance.getCurrentStep()) << "no step has shown";
}

TEST_F(QuestGuidanceTest, AnUpgradeQuestLeadsFromTheBuildingsPageToTheStartButtonOfItsUpgradePage) {
    syncBuilding(1, kStronghold, 1);
    for (const char* uid : {"cur_food", "cur_wood", "cur_stone", "cur_ore"})
        syncResource(uid, 1000);
    HightLightController& guidance = HightLightController::getInstance();
    guidance.setClickedQuest("quest_upgrade_stronghold_2");
    BuildingDocuments::TryShow(kStronghold, CityBuildingViewModel::Get(at(1))->toValue());
    client.advance(1);
    const Ref<rml::Element> upgrade = screen.find("upgrade_btn");
    ASSERT_TRUE(upgrade);
    EXPECT_TRUE(hasFlickerOnElement(upgrade->GetOwnerDocument(), "upgrade_btn"));

    screen.tap("upgrade_btn");
    client.advance(1);
    ASSERT_TRUE(screen.isOpen("build_upgrade_page.rml"));
    const Ref<rml::Element> start = screen.find("build_btn");
    ASSERT_TRUE(start);
    EXPECT_TRUE(hasFlickerOnElement(start->GetOwnerDocument(), "build_btn"));
    EXPECT_EQ(guidance.getCurrentStep()->doc, "build_upgrade_page.rml");
    EXPECT_FALSE(guidance.getNextHighlightElem("quest_upgrade_stronghold_2"));

    // The highlight lets the tap through to the button it frames; the guide has no more to show.
    client.expectLog("No next step for quest_upgrade_stronghold_2");
    screen.tap("build_btn");
    EXPECT_EQ(client.server().next("city/upgrade").params["slot_id"_k].integer(), 1);
}

/// An upgrade that the city cannot pay for yet: the upgrade page's Start is grey and its rows say what is missing, and
/// the guidance leaves the grey button unmarked and says nothing of it; the page that opens once the stone is in marks
/// the Start.
TEST_F(QuestGuidanceTest, AnUpgradeQuestMarksNoGreyStartAndMarksItOnceTheCityCanPay) {
    syncBuilding(1, kStronghold, 1);
    for (const char* uid : {"cur_food", "cur_wood", "cur_ore"})
        syncResource(uid, 1000);
    syncResource("cur_stone", 10);
    HightLightController& guidance = HightLightController::getInstance();
    guidance.setClickedQuest("quest_upgrade_stronghold_2");
    BuildingDocuments::TryShow(kStronghold, CityBuildingViewModel::Get(at(1))->toValue());
    client.advance(1);
    screen.tap("upgrade_btn");
    client.advance(1);
    ASSERT_TRUE(screen.isOpen("build_upgrade_page.rml"));
    const Ref<UIDocument> page = screen.document("build_upgrade_page.rml");
    ASSERT_TRUE(page->GetElementById("upgrade_btn")->IsClassSet("disabled")) << "the city lacks the stone";
    EXPECT_FALSE(hasFlickerOnElement(page, "build_btn")) << "the guidance marks a grey button";
    EXPECT_FALSE(page->GetElementById(TapSliceHandler::kHandId)) << "a hand points at a grey button";
    EXPECT_TRUE(page->GetElementById("requirements")->GetInnerText().find(localize("cur_stone_name")) !=
                std::string::npos)
        << "the page says what is missing: " << page->GetElementById("requirements")->GetInnerText();
    const std::optional<GuidanceStep> next = guidance.getNextHighlightElem("quest_upgrade_stronghold_2");
    ASSERT_TRUE(next) << "the Start is still to be marked";
    EXPECT_EQ(next->doc, "build_upgrade_page.rml") << "the Start is still to be marked";

    popDocument();
    client.advance(1);
    ASSERT_FALSE(screen.isOpen("build_upgrade_page.rml")) << strings::join(screen.documents(), ", ");
    syncResource("cur_stone", 1000);
    screen.tap("upgrade_btn");
    client.advance(1);
    const Ref<UIDocument> again = screen.document("build_upgrade_page.rml");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->GetElementById("upgrade_btn")->IsClassSet("disabled"));
    EXPECT_TRUE(hasFlickerOnElement(again, "build_btn")) << "the live Start is not marked";
    EXPECT_TRUE(again->GetElementById(TapSliceHandler::kHandId));
}

/// A research quest's Go leads through the academy, whose cell of the research's category flickers, to the tree, where
/// the research's own node flickers.
TEST_F(QuestGuidanceTest, AFollowedResearchQuestMarksItsCategoryAndThenItsResearch) {
    constexpr const char* kAcademy = "building_c_urban_academy";
    syncBuilding(13, kAcademy, 1);
    HightLightController& guidance = HightLightController::getInstance();
    guidance.setClickedQuest("quest_research_forestry");
    BuildingDocuments::TryShow(kAcademy, CityBuildingViewModel::Get(at(13))->toValue());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("research_technology"); }))
        << strings::join(screen.documents(), ", ");
    client.frames(3);
    const Ref<rml::Element> category = screen.find("research_technology");
    ASSERT_TRUE(category);
    EXPECT_TRUE(hasFlickerOnElement(category->GetOwnerDocument(), "research_technology"))
        << "the academy marks nothing";

    // The tree's labels come after its page has loaded, which the guidance waits for.
    client.allowLog("No parement elem for research_t_forestry");
    client.allowLog("Document is not ready for");
    screen.tap("research_technology");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> node = screen.find("research_t_forestry");
        return node && hasFlickerOnElement(node->GetOwnerDocument(), "research_t_forestry");
    })) << "the tree marks nothing over "
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(guidance.getCurrentStep()->doc, "research_scene_anchored.rml");
}

/// Every kind of quest's Go, followed by a tap where it points, opens a page that the quest's guidance marks, and what
/// it marks can be pressed: a new building's row on the plot's list (one more of a kind, too), a building's Upgrade and
/// then its upgrade page's Start, an academy's category of the research, a barracks' troop. An upgrade whose next level
/// waits for another building leads to that one (through what it waits for in turn), and the marks go with it.
TEST_F(QuestGuidanceTest, EveryKindOfQuestsGoLeadsToAPageWhoseMarkCanBePressed) {
    constexpr const char* kAcademy = "building_c_urban_academy";
    struct Case {
        const char* quest;
        std::vector<std::pair<std::string, int>> levels;
        /// The slot that the Go points at; absent for a free plot.
        std::optional<int> slot;
        std::vector<GuidanceStep> marks;
    };
    const std::vector<Case> cases = {
        {"quest_build_logcamp", {{kStronghold, 2}}, {}, {{"build_list.rml", "building_c_rural_logcamp"}}},
        {"quest_build_two_farms", {{kStronghold, 2}}, {}, {{"build_list.rml", kFarm}}},
        {"quest_upgrade_stronghold_3",
         {{kStronghold, 2}},
         2,
         {{std::string(BuildingDocuments::GetRmlName(kWall)), "upgrade_btn"}, {"build_upgrade_page.rml", "build_btn"}}},
        {"quest_upgrade_farm_3",
         {{kStronghold, 2}, {kFarm, 2}},
         2,
         {{std::string(BuildingDocuments::GetRmlName(kWall)), "upgrade_btn"}, {"build_upgrade_page.rml", "build_btn"}}},
        {"quest_research_forestry",
         {{kStronghold, 2}, {kAcademy, 1}},
         13,
         {{std::string(BuildingDocuments::GetRmlName(kAcademy)),
           Research::GetByUID("research_t_forestry")->getResearchCategoryUID()}}},
        {"quest_train_troops",
         {{kStronghold, 2}, {kBarracks, 1}},
         12,
         {{std::string(BuildingDocuments::GetRmlName(kBarracks)), "unit_swordsman"}}},
        // Last, since the stronghold only comes down: a rise would open its level's popup over the city.
        {"quest_upgrade_stronghold_2",
         {{kStronghold, 1}},
         1,
         {{std::string(BuildingDocuments::GetRmlName(kStronghold)), "upgrade_btn"},
          {"build_upgrade_page.rml", "build_btn"}}},
    };
    setFeature("RecommendedQuestFeature");
    UlvQuestController::GetInstance();
    for (const char* uid : {"cur_food", "cur_wood", "cur_stone", "cur_ore"})
        syncResource(uid, 1'000'000);
    client.allowLog("No next step for");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.quest);
        for (const auto& [uid, level] : each.levels)
            syncBuilding(uid == kStronghold ? 1 : uid == kFarm ? 21 : uid == kAcademy ? 13 : 12, uid, level);
        const Quest* quest = Quest::GetByUID(each.quest);
        ASSERT_TRUE(quest);
        UlvQuestController::gotoQuest(UlvQuestController::PackQuest(*quest));
        client.advance(3);
        const std::optional<int> pointed = scene().questBarSlot();
        ASSERT_TRUE(pointed) << "the Go points nowhere";
        if (each.slot)
            EXPECT_EQ(*pointed, *each.slot);
        else
            EXPECT_FALSE(at(*pointed)) << "a free plot";
        tap(*pointed);
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(each.marks.front().doc); }))
            << strings::join(screen.documents(), ", ");
        for (const GuidanceStep& mark : each.marks) {
            ASSERT_TRUE(client.runUntil([&] {
                const Ref<rml::Element> element = screen.find(mark.element);
                return screen.isOpen(mark.doc) && element &&
                       hasFlickerOnElement(element->GetOwnerDocument(), mark.element);
            })) << mark.doc
                << " marks no " << mark.element << " over " << strings::join(screen.documents(), ", ");
            const Ref<rml::Element> element = screen.find(mark.element);
            EXPECT_FALSE(element->IsClassSet("disabled") || element->IsClassSet("locked")) << "a grey " << mark.element;
            if (mark.doc != each.marks.back().doc)
                screen.tap(mark.element);
        }
        HightLightController::getInstance().cleanAll();
        UINavScene::GetInstance()->closeNavScene();
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
        client.advance(1);
    }
}

TEST_F(QuestGuidanceTest, StepsFollowTheQuestsCategory) {
    HightLightController& guidance = HightLightController::getInstance();
    const auto steps = [&](std::string_view uid) {
        guidance.setClickedQuest(uid);
        return guidance.getNextHighlightElem(uid);
    };
    EXPECT_EQ(steps("quest_upgrade_stronghold_2")->element, "upgrade_btn");
    const std::optional<GuidanceStep> research = steps("quest_research_forestry");
    ASSERT_TRUE(research);
    EXPECT_EQ(research->element, Research::GetByUID("research_t_forestry")->getResearchCategoryUID());
    EXPECT_EQ(research->width, 0.995);
    EXPECT_EQ(steps("quest_train_troops")->element, "unit_swordsman");

    defineRow("Quest", {{"id", 1090},
                        {"uid", "quest_odd"},
                        {"category", "quest_category_research"},
                        {"recommended_buildings", {{"building_c_urban_academy", 1}}}});
    client.expectLog("Err: No category found for quest_odd");
    client.expectLog("cannot construct steps for quest quest_odd");
    EXPECT_FALSE(steps("quest_odd"));
}

TEST_F(QuestGuidanceTest, RewardRowsTellBonusesAsGainsAndTheTableAlternates) {
    defineRow("NamedBonus", {{"id", 9301},
                             {"uid", "bonus_q_count"},
                             {"name", "bonus_q_count"},
                             {"unit", "single"},
                             {"icon", "b.png"},
                             {"display", 1}});
    defineRow("NamedBonus", {{"id", 9302},
                             {"uid", "bonus_q_share"},
                             {"name", "bonus_q_share"},
                             {"unit", "percent"},
                             {"icon", "p.png"},
                             {"display", 1}});
    const CountMap previous{{"bonus_q_count", 100}, {"bonus_q_share", 0}};
    EXPECT_NE(RewardsUtil::GetDiffTextAndImage("bonus_q_count", 150, &previous).text->find("50"), std::string::npos);
    const RewardRow share = RewardsUtil::GetDiffTextAndImage("bonus_q_share", 0.5, &previous);
    EXPECT_NE(share.text->find("50"), std::string::npos);
    EXPECT_FALSE(RewardsUtil::GetDiffTextAndImage("bonus_q_count", 100, &previous).isShown());
    EXPECT_EQ(RewardsUtil::GetDiffTextAndImage("cur_food", 1).text, localize(Currency::GetByUID("cur_food")->name()));
    EXPECT_FALSE(RewardsUtil::GetDiffTextAndImage("no_such_thing", 3).isShown());

    const Markup table =
        QuestRewardTableVariant::buildTableRML({{.name = "a", .image = "a.png", .amount = 1},
                                                {.name = "b", .image = "b.png", .amount = 2, .quality = "q.png"}});
    const std::string text = table.str();
    EXPECT_LT(text.find("chart_background_dark"), text.find("chart_background_light"));
    EXPECT_NE(text.find("'icon2'"), std::string::npos);
}

TEST_F(QuestGuidanceTest, CraftingDropsComeGemsFirstEachGroupInTheCraftingOrder) {
    defineRow("CraftGem", {{"id", 9401}, {"uid", "gem_plain_1"}, {"tier", 1}});
    defineRow("CraftGem", {{"id", 9402}, {"uid", "gem_prized_1"}, {"tier", 2}, {"priority", 5}});
    defineRow("CraftResource", {{"id", 9403}, {"uid", "mat_zinc_1"}, {"tier", 1}});
    defineRow("CraftResource", {{"id", 9404}, {"uid", "mat_amber_1"}, {"tier", 2}});
    defineRow("CraftCore", {{"id", 9405}, {"uid", "core_sun_1"}, {"name", "core_sun_1"}});
    client.expectLog("Unrecognized drop item: pi_speedup_1m");
    const std::vector<const StaticData*> drops =
        RewardsUtil::FilterRewardItems({{"Craft",
                                         {"core_sun_1", "mat_zinc_1", "gem_plain_1", "pi_speedup_1m", "no_such_drop",
                                          "mat_amber_1", "gem_prized_1"}}});
    std::vector<std::string> uids;
    for (const StaticData* drop : drops)
        uids.push_back(drop->uid());
    // A prized gem leads its group whatever its tier; materials go by their sort names.
    EXPECT_EQ(uids,
              (std::vector<std::string>{"gem_prized_1", "gem_plain_1", "mat_amber_1", "mat_zinc_1", "core_sun_1"}));
}

} // namespace
} // namespace veldrane
