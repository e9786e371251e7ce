#include "game/alliance/ResearchDatabase.h"
#include "support/ResearchJourney.h"

// Research from the tree: what levels ask for, help, chests, speed-ups and what studies change.

namespace veldrane {
namespace {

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
    // The tree's newly opened studies sparkle only once nothing lies over the tree, and not over its details page.
    const auto sparkling = [&] {
        const std::vector<int> sparkles = ResearchEffects::UnlockSparkles(allianceTree()->anchoredDocument());
        return std::ranges::count_if(sparkles, [](int handle) { return ParticleUtils::cxt()->hasEmitter(handle); });
    };
    EXPECT_FALSE(client.advanceUntil([&] { return sparkling() > 0; }, 1.5)) << "sparkles over the details page";
    journey.screen.shoot("alliance_study_details");
    // The first gift fails on the kingdom's side: the player is told, gives nothing, and may give again.
    journey.sandbox.fail({.match = "allianceresearch/donate", .count = 1});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("req_cur_stone/right_btn"); }));
    // A cost still to be given offers the gift and no cross, which would say that the player lacks what it holds.
    EXPECT_FALSE(journey.screen.isVisible("req_cur_stone/mark"));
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
    EXPECT_EQ(journey.screen.text("academy_group_tree_research_combat"), "Combat: 0 of 23");
    EXPECT_EQ(journey.screen.text("academy_group_tree_research_gear_buff"), "Gear: 0 of 9");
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

/// The alliance's tree stays open under the city when the player leaves it by the bottom bar; the city's tree opened
/// next is still the player's own, with the levels the player holds, in its nodes and in a study's popup.
TEST(ResearchJourney, TheCitysTreeShowsThePlayersLevelsWhileTheAlliancesTreeStaysOpenBelow) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"research", {{"1002", Value{{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_agriculture") == 1; }));
    ASSERT_TRUE(foundAlliance(client, journey.screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    const ResearchCategory* alliance = ResearchCategory::GetByUID("research_alliance_growth");
    ASSERT_NE(alliance, nullptr);
    const Ref<ResearchSceneController> allianceTree = ResearchSceneController::GetInstance(nullptr, *alliance);
    allianceTree->open("research_alliance_growth", 0);
    ASSERT_TRUE(client.runUntil([&] { return allianceTree->getState() == STATE::OPENED; }));
    EXPECT_TRUE(ResearchDatabase::IsAllianceContext());

    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_NE(allianceTree->getState(), STATE::CLOSED) << "the alliance's tree is still there below";
    EXPECT_FALSE(ResearchDatabase::IsAllianceContext());
    EXPECT_EQ(ResearchDatabase::GetLevel("research_t_agriculture"), 1);
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("research_t_agriculture")); }));
    researchScene()->onClickResearchTopic("research_t_agriculture");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    EXPECT_EQ(journey.screen.text("next_gives").find("Not studied yet"), std::string::npos)
        << journey.screen.text("next_gives");
    journey.screen.shoot("research_city_tree_over_alliance_tree");
}

} // namespace
} // namespace veldrane
