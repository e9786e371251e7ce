#include "support/PlayJourney.h"

// The play of a new player by taps alone: troops, research and skills.

namespace veldrane {
namespace {

/// With the stronghold raised, a player builds a barracks and a hospital, trains troops, loses some in a raid on a bot
/// and heals the wounded in the hospital.
TEST_F(PlayJourney, TroopsTrainFallInARaidAndHealInTheHospital) {
    buyStrongholdLevel(2);
    buildForPremium(kPlot, "building_c_urban_barracks");
    buildForPremium(kEmptyPlot, "building_c_urban_hospital");

    // A unit that the barracks' level does not yet allow shows its lock and what it needs, and cannot be trained.
    openBuilding(kPlot, "train_btn");
    screen.shoot("play_barracks");
    press("unit_pikeman");
    EXPECT_TRUE(screen.isVisible("unit_status1_4")) << "the pikeman's lock";
    EXPECT_EQ(screen.text("chosen_name"), "Pikeman");
    EXPECT_EQ(screen.text("train_locked_text"), "Needs Barracks level 2");
    EXPECT_FALSE(screen.isVisible("train_btn"));
    screen.find("barrack_bottom_sect")->ScrollIntoView();
    screen.shoot("play_barracks_pikeman");

    press("unit_swordsman");
    EXPECT_FALSE(screen.isVisible("train_locked"));
    const double idle = City::current()->countForUnit(kSwordsman);
    press("train_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_unit_timer"); })) << "the order's time bar";
    screen.shoot("play_barracks_training");
    const double trained = City::current()->getTrainInProgress().front()->count();
    EXPECT_GT(trained, 0);
    leave("build_barracks_upgrade.rml");

    // The training's own timer in the bar leads to its speed-ups, and an hour's speed-up ends it.
    std::string timer;
    ASSERT_TRUE(client.runUntil([&] {
        timer = TutorialGetElementHelper::GetFirstSpeedUpButtonId("training");
        return !timer.empty();
    })) << "the training's timer";
    const double speedups = owned("pi_speedup_60m");
    press(timer);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    screen.shoot("play_training_speedups");
    tapWhenShown("use_btn_pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == idle + trained; }))
        << "over " << strings::join(screen.documents(), ", ");
    EXPECT_EQ(owned("pi_speedup_60m"), speedups - 1);
    EXPECT_FALSE(screen.isVisible("train_unit_timer"));
    closeNews();
    leave("favor_tableview_popup.rml");

    // A raid on a bot costs troops; the fallen come home wounded.
    const double wounded = City::current()->countForInjuredUnit(kSwordsman);
    enterWorld();
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_raid_formation");
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(60);
        return !marching("attack");
    })) << "the raiders come home";
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForInjuredUnit(kSwordsman) > wounded; }));
    // A tap that the prizes' popup took is made again, once the popup is gone and the world has had time to leave.
    press("nav_scene");
    double tapped = serverTime();
    ASSERT_TRUE(client.runUntil([&] {
        dismissPrizes();
        if (SceneManager::GetInstance().getActiveSceneName() == "City")
            return true;
        if (serverTime() - tapped > 5 && NetController::GetInstance().pendingCount() == 0 &&
            SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isVisible("nav_scene")) {
            screen.tap("nav_scene");
            tapped = serverTime();
        }
        return false;
    }));
    client.advance(1);

    // The hospital heals them.
    openBuilding(kEmptyPlot, "heal_btn");
    const double injured = City::current()->countForInjuredUnit(kSwordsman);
    EXPECT_EQ(screen.text("heal_injured_1"), fmt::format("{} wounded", injured));
    screen.shoot("play_hospital");
    screen.type("heal_count_1", std::to_string(static_cast<int>(injured)));
    client.advance(0.5);
    EXPECT_EQ(screen.text("total_heal_text"), fmt::format("Chosen: {}", injured));
    const double standing = City::current()->countForUnit(kSwordsman);
    press("heal_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_troop_timer"); })) << "the healing's time bar";
    screen.shoot("play_hospital_healing");
    // So does the healing's, with the hospital's own speed-ups among them.
    leave("build_hospital_upgrade_v2.rml");
    ASSERT_TRUE(client.runUntil([&] {
        timer = TutorialGetElementHelper::GetFirstSpeedUpButtonId("healing");
        return !timer.empty();
    })) << "the healing's timer";
    const double healSpeedups = owned("pi_heal_speedup_10m");
    const double healEnds = City::current()->getHealInProgress()->ends().value_or(0);
    press(timer);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_heal_speedup_10m");
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_heal_speedup_10m") == healSpeedups - 1; }));
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<SyncedHealing> healing = City::current()->getHealInProgress();
        return !healing || healing->ends().value_or(0) <= healEnds - 600;
    })) << "ten minutes sooner";
    journey.sandbox.advanceClock(3600);
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == standing + injured; }));
    leave("favor_tableview_popup.rml");
    // The hour may also end the solo event, whose prizes then come in a popup of their own over the city.
    ASSERT_TRUE(client.settle());
    if (screen.isOpen("gameeventsv2_prizes_popup.rml"))
        press("ok");
    openBuilding(kEmptyPlot, "heal_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("heal_row_1"); })) << "no swordsman lies wounded";
    screen.shoot("play_hospital_healed");
    leave("build_hospital_upgrade_v2.rml");
    expectSettledOnceAnswered();
}

/// The academy's tree studies a research, whose end the tree shows, and the hero learns a skill from its tree.
TEST_F(PlayJourney, TheAcademyStudiesAResearchAndTheHeroLearnsASkill) {
    buyStrongholdLevel(2);
    buildForPremium(kPlot, "building_c_urban_academy");
    // The story quests before it behind, the bar offers the forestry study; with the guidance that the kingdom opens
    // for every player, its way leads to the academy, whose page lights the tree that holds the study and points a
    // hand at it.
    ASSERT_TRUE(GameFeatureProvince::isActive("RecommendedQuestFeature"));
    Value claimed = Value::map();
    for (int id = 1001; id <= 1009; ++id)
        claimed.set(std::to_string(id), Value{{"status", 2}, {"claimed", 1}});
    journey.sandbox.setRecords(User::current()->id(), {{"empire_quest", claimed}});
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == localize("quest_research_forestry"); }));
    EXPECT_EQ(screen.text("quest_state"), localize("quests_go"));
    press("quest_bar");
    client.advance(1.5);
    tapCityUntil(kPlot, [&] { return screen.isVisible("research_technology"); }, true);
    ASSERT_TRUE(client.runUntil([&] {
        return hasFlickerOnElement(screen.document("build_academy_upgrade.rml"), "research_technology") &&
               screen.find(TapSliceHandler::kHandId);
    })) << "the tree of the quest's study is not lit on the academy's page";
    screen.shoot("play_quest_guided_academy");
    // Above the trees, each group that holds one of them tells how many of its levels the player has studied, the
    // groups in their order, and a group of several trees how far in each. The city's group is new to this player; the
    // military's waits for a second academy level.
    EXPECT_EQ(screen.text("academy_group_research_group_city"), "City StudiesNew0 of 19 levels studied");
    EXPECT_EQ(screen.text("academy_group_research_group_military"),
              "Military StudiesLocked0 of 39 levels studiedCombat: 0 of 23Gear: 0 of 9March: 0 of 7");
    EXPECT_EQ(screen.childTexts("academy_groups"),
              (std::vector<std::string>{
                  "City StudiesNew0 of 19 levels studied",
                  "Military StudiesLocked0 of 39 levels studiedCombat: 0 of 23Gear: 0 of 9March: 0 of 7"}));
    // The lit tree opens on the study itself, lit in its turn once the tree's labels are in, the hand beside it. The
    // guidance says when it looks before the labels are there, and, its last step shown, at each later page.
    client.allowLog("No parement elem for research_t_forestry");
    client.allowLog("Document is not ready for {\"doc\":\"research_scene_anchored.rml\"");
    client.allowLog("No next step for quest_research_forestry");
    press("research_technology");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_t_forestry");
    }));
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<UIDocument> tree = screen.document("research_scene_anchored.rml");
        return hasFlickerOnElement(tree, "research_t_forestry") && tree->GetElementById(TapSliceHandler::kHandId);
    })) << "the quest's study is not lit in the tree";
    EXPECT_FALSE(hasFlickerOnElement(screen.document("build_academy_upgrade.rml"), "research_technology"))
        << "the tap on the lit tree put its light out";
    client.advance(1);
    expectNoShortcuts("the research tree");
    screen.shoot("play_research_tree");
    press("research_t_forestry");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    EXPECT_FALSE(hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_forestry"));
    screen.shoot("play_research_popup");
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    screen.shoot("play_research_details");
    press("research_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("research_timer_1", "hide"); })) << "the study's bar";
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0) << "the level comes at the study's end";
    ASSERT_TRUE(client.settle());
    screen.shoot("play_research_running");
    // The bar's speed-up offers the research speed-ups, and one ends the study.
    press("research_timer_1/timebar_speedup_btn");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_research_speedup_5m");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_forestry") == 1; }));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("research_timer_1", "hide"); }));
    client.advance(1);
    EXPECT_EQ(screen.text("research_t_forestry/point_ratio"), "Level 1") << "the tree shows the new level";
    screen.shoot("play_research_done");
    // Scholarship asks for agriculture first: the row of that need leads back to agriculture in the tree and points
    // at it.
    press("research_t_scholarship");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("req_research_t_agriculture", "unmet"); }));
    press("req_research_t_agriculture");
    ASSERT_TRUE(client.runUntil([&] {
        return !screen.isOpen("research_details.rml") &&
               hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_agriculture");
    })) << strings::join(screen.documents(), ", ");
    client.advance(1);
    screen.shoot("play_research_led_to_agriculture");
    press("research_t_agriculture");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    EXPECT_FALSE(hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_agriculture"));
    Popup::CloseAll();
    press("nav_back_btn");
    ASSERT_TRUE(reaches("build_academy_upgrade.rml")) << "back leads from the tree to the academy";
    EXPECT_EQ(screen.text("academy_group_research_group_city"), "City StudiesNew1 of 19 levels studied");
    EXPECT_EQ(screen.text("academy_group_research_group_military"),
              "Military StudiesLocked0 of 39 levels studiedCombat: 0 of 23Gear: 0 of 9March: 0 of 7")
        << "the forestry study is of the city's group alone";
    // A locked group opens nothing; the city's group opens on its tree.
    press("academy_group_research_group_military");
    client.frames(5);
    EXPECT_FALSE(researchScene()) << "the military studies are locked";
    press("academy_group_research_group_city");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_t_forestry");
    }));
    press("nav_back_btn");
    ASSERT_TRUE(reaches("build_academy_upgrade.rml"));
    leave("build_academy_upgrade.rml");
    // Seen once, the group is no longer new when the academy opens again.
    tapCityUntil(kPlot, [&] { return screen.isVisible("academy_group_research_group_city"); }, true);
    EXPECT_EQ(screen.text("academy_group_mark_research_group_city"), "");
    EXPECT_EQ(screen.text("academy_group_mark_research_group_military"), "Locked");
    leave("build_academy_upgrade.rml");

    // The explorer's training is linear research: its page lists the chain's rank, and a level is bought from its
    // details at the level's costs.
    openBuilding(kExplorerDungeon, "training_btn");
    press("training_btn");
    ASSERT_TRUE(reaches("linear_research_page.rml"));
    ASSERT_TRUE(screen.find("lr_lr_eda_training"));
    EXPECT_EQ(screen.text("top_title"), "Training");
    EXPECT_EQ(screen.text("lr_lr_eda_training/title"), "Learn to cast Fire Bolt");
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_progress"), "0/3");
    EXPECT_TRUE(screen.isVisible("lr_lr_eda_training/level_up_btn"));
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_up_currency_count"), "100");
    client.advance(1);
    screen.shoot("play_linear_research");
    // The balance of what the ranks cost opens the store of that currency.
    EXPECT_EQ(screen.text("currency_balance"), "5,000");
    press("currency_balance");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_EQ(screen.text("top_title"), "Currencies");
    leave("favor_tableview_popup.rml");
    press("lr_lr_eda_training/level_up_btn");
    ASSERT_TRUE(reaches("explorer_dungeon_store_details.rml"));
    EXPECT_EQ(screen.text("rank_research"), "Fire Bolt: level 0 of 3");
    EXPECT_EQ(screen.text("next_title"), "Next: Fire Bolt, level 1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("buy_level_btn", "disabled"); }));
    client.advance(1);
    screen.shoot("play_linear_research_details");
    press("buy_level_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 1; }));
    EXPECT_EQ(asked("city/buy_linear_research_level"), 1);
    EXPECT_TRUE(client.runUntil([&] { return screen.text("req_cur_coin/detail") == "4,900 / 200"; }))
        << "the level's silver is paid, and the next level's asked: " << screen.text("req_cur_coin/detail");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("level_progress") == "Level 1 of 6"; }));
    // The next level asks for a hero of level 3, which the new hero is not, and its row says so.
    EXPECT_TRUE(screen.hasClass("buy_level_btn", "disabled"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("req_hero_level/name") == "Hero level 3"; }))
        << screen.text("req_hero_level/name");
    EXPECT_TRUE(screen.hasClass("req_hero_level", "unmet"));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("explorer_dungeon_store_details.rml"); }));
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_progress"), "1/3") << "the list follows the purchase";
    EXPECT_EQ(screen.text("lr_lr_eda_training/title"), "Fire Bolt burns harder");
    leave("linear_research_page.rml");
    leave("explorer_dungeon_root.rml");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    tapWhenShown("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<HeroSkillSceneController> skills = HeroSkillHeader::page_controller();
        return skills && skills->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("hskill_vigor");
    }));
    client.advance(1);
    expectNoShortcuts("the hero's skills");
    screen.shoot("play_hero_skills_new");
    // A new hero comes with the points of its first level.
    EXPECT_GT(Hero::current()->availableHeroSkillPoints(), 0);
    press("hskill_vigor");
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    screen.shoot("play_hero_skill_popup");
    press("learn_button");
    ASSERT_TRUE(client.runUntil([] { return BoundHeroSkill::GetLevel("hskill_vigor", Hero::current()->id()) == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return asked("hero/learn_skill") == 1 && client.isQuiet(); }));
    client.advance(1);
    screen.shoot("play_hero_skill_learned");
    press("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_hero_skill_purchase_popup.rml"); }));

    // The header's experience button levels the hero with an experience item, and the level brings more points.
    const int level = Hero::current()->level();
    const double points = Hero::current()->availableHeroSkillPoints();
    press("xp_button");
    tapWhenShown("use_btn_pi_hero_xp_500");
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->level() > level; }));
    ASSERT_TRUE(reaches("hero_levelup_popup.rml"));
    client.advance(1);
    screen.shoot("play_hero_levelled");
    press("ok");
    leave("favor_tableview_popup.rml");
    EXPECT_GT(Hero::current()->availableHeroSkillPoints(), points);
}

/// The stronghold's quest, followed from the bar while the city lacks the stone for the next level: the stronghold's
/// page marks its Upgrade, and the upgrade page leaves its grey Start unmarked while its stone row says what is
/// missing; with the stone in, the same page marks the Start.
TEST_F(PlayJourney, AFollowedUpgradeMarksNoGreyStart) {
    constexpr double kScale = 3600;
    ASSERT_TRUE(GameFeatureProvince::isActive("RecommendedQuestFeature"));
    Value claimed = Value::map();
    for (int id = 1001; id <= 1003; ++id)
        claimed.set(std::to_string(id), Value{{"status", 2}, {"claimed", 1}});
    journey.sandbox.setRecords(User::current()->id(),
                               {{"empire_quest", claimed}, {"CityResource", {{"1.3", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        return screen.text("quest_name") == localize("quest_upgrade_stronghold_2") &&
               City::current()->getResourceByUID("cur_stone") < 100;
    }));
    press("quest_bar");
    client.advance(1.5);
    tapCityUntil(kStronghold, [&] { return screen.isVisible("upgrade_btn"); }, true);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> upgrade = screen.find("upgrade_btn");
        return upgrade && hasFlickerOnElement(upgrade->GetOwnerDocument(), "upgrade_btn");
    })) << "the stronghold's page marks nothing";
    screen.shoot("play_quest_guided_stronghold");
    press("upgrade_btn");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    client.advance(1);
    const Ref<UIDocument> page = screen.document("build_upgrade_page.rml");
    ASSERT_TRUE(page->GetElementById("upgrade_btn")->IsClassSet("disabled")) << "the city has the stone";
    EXPECT_FALSE(hasFlickerOnElement(page, "build_btn")) << "the grey Start is marked";
    EXPECT_FALSE(page->GetElementById(TapSliceHandler::kHandId)) << "a hand points at the grey Start";
    EXPECT_TRUE(screen.find("right_image_cur_stone")) << "no row says the stone is missing";
    screen.shoot("play_quest_guided_grey_start");

    leave("build_upgrade_page.rml");
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.3", {{"amount", 5'000 * kScale}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getResourceByUID("cur_stone") >= 5'000; }));
    press("upgrade_btn");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<UIDocument> again = screen.document("build_upgrade_page.rml");
        return again && !again->GetElementById("upgrade_btn")->IsClassSet("disabled") &&
               hasFlickerOnElement(again, "build_btn") && again->GetElementById(TapSliceHandler::kHandId);
    })) << "the live Start is not marked";
    screen.shoot("play_quest_guided_start");
}

} // namespace
} // namespace veldrane
