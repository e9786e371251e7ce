#include "support/ResearchJourney.h"

// Research from the tree: a study from its details to its end, and the tree under other pages.

namespace veldrane {
namespace {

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
    // The page is under a bottom bar that nothing shows through.
    const Ref<rml::Document> bar = journey.screen.document("bottom_bar.rml");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->IsClassSet("solid"));
    researchScene()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    // The popup tells what the study gives before its way on to what it takes; a study not begun shows no level, and
    // its line says why.
    EXPECT_EQ(journey.screen.text("research_pt_ratio"), "");
    EXPECT_EQ(journey.screen.text("next_gives"), "Not studied yet. First level: Wood Production 5%");
    EXPECT_EQ(journey.screen.text("details_btn"), "What it takes");
    client.frames(3);
    journey.screen.shoot("research_popup");
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    client.frames(3);
    EXPECT_TRUE(bar->IsClassSet("solid"));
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
    EXPECT_FALSE(bar->IsClassSet("solid")) << "over the city the bar lets the city show";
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
    // The speed-ups go once the study is over, leaving the details, which have turned to the next level.
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(journey.screen.isOpen("research_details.rml"));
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
    EXPECT_EQ(journey.screen.text("research_pt_ratio"), localize("researchtree_level", {{"level", 1}}));
    EXPECT_TRUE(journey.screen.text("next_gives").starts_with("Next level: ")) << journey.screen.text("next_gives");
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
    // A level that the kingdom gives of itself waits for the pages to go, and does not cover the one open.
    client.advance(1);
    EXPECT_FALSE(journey.screen.isOpen("hero_levelup_popup.rml")) << "over the page";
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
    ASSERT_NO_FATAL_FAILURE(openGearTreeWithWarding(journey));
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

/// The enchanters' bonds of the hero's slots let a worn set give its bonuses: the helm's is studied from the
/// enchanters' tree, and once all seven stand, the storm set that the hero wears gives its base and full bonuses in
/// full among the hero's bonuses, which the kingdom counts in battle.
TEST(ResearchJourney, TheBondsOfTheHerosSlotsLetAWornSetGiveItsBonuses) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    const std::int64_t user = User::current()->id();
    const auto bond = [](const char* slot) { return std::string("research_c_setbonus_normal_equipment_") + slot; };
    ASSERT_NO_FATAL_FAILURE(openGearTreeWithWarding(journey));
    for (const char* slot : {"helm", "armor", "feet", "weapon", "acc1", "acc2", "acc3"})
        EXPECT_TRUE(client.runUntil([&] { return bool(journey.screen.find(bond(slot))); })) << slot;
    client.advance(0.5);
    journey.screen.shoot("research_gear_bonds");
    researchScene()->onClickResearchTopic(bond("helm"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_research_popup_v3.rml"); }));
    journey.screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }));
    EXPECT_EQ(journey.screen.text("benefits"), "Helm's share of set bonuses0%20%") << "none now, a fifth once studied";
    journey.screen.shoot("research_helm_bond");
    journey.screen.tap("research_btn");
    ASSERT_TRUE(client.runUntil([] { return timerListed(4002); }));
    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil([&] { return EmpireResearch::GetLevel(bond("helm")) == 1; }));
    researchScene()->forceClose();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    // The other six bonds stand, and the hero wears the seven storm pieces at the highest quality.
    Value studies = Value::map();
    for (int id = 4003; id <= 4008; ++id)
        studies.set(Key(std::to_string(id)), Value{{"level", 1}, {"starts", false}, {"ends", false}});
    const int kinds[] = {1, 2, 3, 4, 5, 5, 5};
    const char* keys[] = {"helmet", "armor", "feet", "weapon", "accessory1", "accessory2", "accessory3"};
    Value pieces = Value::map();
    Value equipment = Value::map();
    for (int slot = 1; slot <= 7; ++slot) {
        Value piece = craftedPiece(slot, kinds[slot - 1], 6);
        piece.set("equip_hero", 1);
        piece.set("equip_slot", slot);
        pieces.set(Key(std::to_string(slot)), piece);
        equipment.set(keys[slot - 1], std::to_string(slot));
    }
    const double before = Hero::GetDefaultHero()->getHeroBonus("troop_health");
    journey.sandbox.setRecords(user, {{"research", studies},
                                      {"citybonus", {{"1", {{"unlock_extra_accessory", 1}}}}},
                                      {"craftitem", pieces},
                                      {"hero", {{"1", {{"equipment", equipment}}}}}});
    // The armour's own health and the full set's, in full.
    EXPECT_TRUE(client.runUntil(
        [&] { return std::abs(Hero::GetDefaultHero()->getHeroBonus("troop_health") - (before + 0.06 + 0.1)) < 1e-9; },
        30))
        << Hero::GetDefaultHero()->getHeroBonus("troop_health");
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

} // namespace
} // namespace veldrane
