#include "support/ItemUseJourney.h"

// Items from the item page: hero and VIP items, caves, gear, quests, bookmarks, refills, teleports and beasts.

namespace veldrane {
namespace {

TEST_F(ItemUseJourney, HeroAndVipItemsWorkFromTheItemPage) {
    const Ref<Hero> hero = Hero::current();
    const double points = hero->availableHeroSkillPoints();
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_hero_skill_point"));
    EXPECT_EQ(Hero::current()->availableHeroSkillPoints(), points + 1);

    // A point spent on a skill comes back with the reset item, used from the same page.
    NetController::GetInstance().netRequest(
        {.controller = "hero", .action = "learn_skill", .params = {{"hero_id", hero->id()}, {"skill_id", 101}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->spentHeroSkillPoints() > 0; }));
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", {{"607", {{"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_reset_hero_skills") == 1; }));
    ASSERT_TRUE(useFromPage("pi_reset_hero_skills", {"reset_button"}));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->spentHeroSkillPoints() == 0; }));
    EXPECT_EQ(Hero::current()->availableHeroSkillPoints(), points + 1);

    // A tome takes back the points of its own tree of the player's skills; one of a tree without any says so and
    // stays.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"606", {{"item_id", 606}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_reset_skills_military") == 1; }));
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().upgrade("201"));
    // The tree's kind comes with the sandbox's record of the learned skill.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["boundplayerskill"]["201"]["level"] == 1;
    }));
    ASSERT_TRUE(journey.client.settle());
    tapUse("pi_reset_skills_military");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "nothing to reset";
    press("ok");
    EXPECT_EQ(owned("pi_reset_skills_military"), 1);
    ASSERT_TRUE(useFromPage("pi_reset_skills_economy"));
    EXPECT_TRUE(journey.client.runUntil([] { return BoundPlayerSkill::GetLevel("pskill_harvest") == 0; }));

    ASSERT_TRUE(useFromPage("pi_hero_level_5"));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 5; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    press("ok");

    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{"1", {{"energy_x_3600", 10 * 3600}, {"energy_updated_ts", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->getCurrentEnergy() < 11; }));
    ASSERT_TRUE(useFromPage("pi_hero_energy_50"));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->getCurrentEnergy() >= 60; }));

    // A new look for the hero, chosen on a page of its own among the looks on offer, the hero's own marked first.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4123", {{"item_id", 4123}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 1; }));
    const int look = Hero::current()->getPortraitId();
    const int newLook = look == 2 ? 3 : 2;
    // Where the kingdom fails to say which looks are unlocked, the page says so and offers none; Back leaves it, and
    // the hero hall's page that the item led through.
    journey.sandbox.fail({.match = "inventory/get_unlocked_objects", .count = 1});
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("hero_selection_status") == localize("hero_selection_unavailable");
    })) << journey.screen.text("hero_selection_status");
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        Popup::Close("error_popup.rml");
    EXPECT_TRUE(journey.screen.hasClass("choose_btn", "disabled"));
    for (int back = 0; back < 3 && journey.screen.isOpen("build_hero_hall_upgrade.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("hero_selection.rml"));
    ASSERT_FALSE(journey.screen.isOpen("build_hero_hall_upgrade.rml"));
    EXPECT_EQ(owned("pi_hero_select"), 1);
    tapUse("pi_hero_select");
    const std::string own = "portrait_" + std::to_string(look);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(own); })) << "the looks on offer";
    EXPECT_TRUE(journey.screen.hasClass(own, "selected"));
    press("gender_m");
    press("portrait_" + std::to_string(newLook));
    EXPECT_TRUE(journey.screen.hasClass("portrait_" + std::to_string(newLook), "selected"));
    EXPECT_FALSE(journey.screen.hasClass(own, "selected"));
    journey.screen.shoot("hero_selection");
    press("choose_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 0; }));
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return Hero::current()->getPortraitId() == newLook && Hero::current()->getGender() == "m"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));

    // While the hero hall is still being built, the item opens the page of looks by itself, and the look chosen there
    // is the hero's.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{"4123", {{"item_id", 4123}, {"item_count", 1}}}}},
         {"building",
          {{"1.36", {{"level", 1}, {"action", "build"}, {"starts", serverTime()}, {"ends", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return owned("pi_hero_select") == 1 && City::current()->finishedCountForBuilding("building_u_hero_hall") == 0;
    }));
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("portrait_" + std::to_string(look)); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(journey.screen.isOpen("build_hero_hall_upgrade.rml"));
    press("gender_f");
    press("portrait_" + std::to_string(look));
    press("choose_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 0; }));
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return Hero::current()->getPortraitId() == look && Hero::current()->getGender() == "f"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.36", {{"action", false}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return City::current()->finishedCountForBuilding("building_u_hero_hall") == 1; }));

    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::current()->vip_level() == 1; }));
    EXPECT_FALSE(SyncedUserVip::isActive());
    ASSERT_TRUE(useFromPage("pi_vip_1d"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));

    // The VIP page, from the More menu, shows the level that the points reached and what it and the next give, and
    // leads to the points items, whose use raises the level that it shows.
    press("nav_more");
    press("more_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_level"); }));
    EXPECT_EQ(journey.screen.text("vip_level"), "VIP level 1");
    EXPECT_EQ(journey.screen.text("vip_active_text"), localize("vip_activate_text"));
    EXPECT_EQ(journey.screen.text("bar_label"), "100 / 300 VIP points");
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_now_instant_construction_speedup"));
    EXPECT_FALSE(journey.screen.isVisible("benefits_now_empty"));
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_next_open_multi_chests"));
    journey.screen.shoot("vip_page");
    // The badge draws the level in digits over the VIP background.
    const auto badgeImages = [&] {
        std::vector<std::string> sources;
        for (const Ref<rml::Element>& image : journey.screen.find("vip_badge")->GetElementsByTagName("img"))
            sources.push_back(image->GetAttribute("src"));
        return sources;
    };
    EXPECT_THAT(badgeImages(), testing::IsSupersetOf({"vip_rank_purple.png", "pi_numbers_orange_1.png"}));
    journey.client.advance(5);
    journey.screen.shoot("vip_badge");
    press("vip_add_points");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::current()->vip_level() == 2; }));
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return !journey.screen.isOpen("favor_tableview_popup.rml") && journey.screen.isVisible("vip_level"); }));
    EXPECT_EQ(journey.screen.text("vip_level"), "VIP level 2");
    EXPECT_EQ(journey.screen.text("bar_label"), "300 / 600 VIP points");
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_next_open_all_chests"));

    // The page's gift package opens once, shows what it gave, and counts down to its next opening.
    const double speedups = owned("pi_speedup_5m");
    ASSERT_TRUE(journey.screen.isVisible("vip_gift_pi_speedup_5m"));
    ASSERT_TRUE(journey.screen.isVisible("vip_gift_open"));
    // Opened but failed by the server, the package gives nothing and its button takes the next tap.
    journey.sandbox.fail({.match = "gift/open_gift_package", .count = 1});
    press("vip_gift_open");
    ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isUncovered("vip_gift_open") && !journey.screen.hasClass("vip_gift_open", "disabled");
    }));
    EXPECT_FALSE(journey.screen.isOpen("v_vip_reward_popup.rml"));
    EXPECT_EQ(owned("pi_speedup_5m"), speedups);
    press("vip_gift_open");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_vip_reward_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_5m") == speedups + 1; }));
    press("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_gift_timer"); }));
    EXPECT_FALSE(journey.screen.isVisible("vip_gift_open"));
    for (int back = 0; back < 4 && journey.screen.isOpen("vip.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    openMyItems("misc_tab");

    // The stronghold lets the player open every resource pack of the bag at once, after a question.
    const double food = City::current()->getResourceByUID("cur_food");
    press("resources_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_all_big_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("use_all_big_btn", "disabled_btn"));
    // Opened all at once but failed by the server, the packs stay, and the button takes the next tap.
    const double foodPacks = owned("pi_food_1k");
    ASSERT_GT(foodPacks, 0);
    journey.sandbox.fail({.match = "inventory/use_all_resource_items", .count = 1});
    press("use_all_big_btn");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_food_1k"), foodPacks);
    EXPECT_LT(City::current()->getResourceByUID("cur_food"), food + 1000) << "no pack was opened";
    press("use_all_big_btn");
    press("button_1");
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_food_1k") == 0 && owned("pi_ore_10k") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return City::current()->getResourceByUID("cur_food") >= food + 15000; }));
    EXPECT_EQ(owned("pi_gold_100"), 2) << "gold is no resource pack";

    // Level 10 takes two medals; the hero waits at its gate with the one medal that a new player has.
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId,
                               {{"hero", {{"1", {{"level", 9}, {"experience", 22500}, {"needed_to_level", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 9; }));
    // A level that the kingdom gives of itself waits for the pages to go, and does not cover the item page.
    journey.client.advance(1);
    EXPECT_FALSE(journey.screen.isOpen("hero_levelup_popup.rml")) << "over the item page";
    ASSERT_EQ(owned("pi_hero_medal"), 1);
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock_level_icon"); }));
    press("unlock_level_icon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), "Get Valor Medal");
    // Short of medals, the button leads to the store, and back returns to the hero.
    press("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"603", {{"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_medal") == 2; }));
    press("unlock_level_icon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), "Unlock");
    EXPECT_FALSE(journey.screen.isVisible("accept")) << "the medals are spent by the unlock, not used";
    journey.screen.shoot("hero_unlock_popup");
    press("gold_btn");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 10; }));
    EXPECT_EQ(owned("pi_hero_medal"), 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    press("ok");
    EXPECT_FALSE(journey.screen.isVisible("unlock_level_icon"));
    journey.screen.shoot("hero_unlocked_level");
}

TEST_F(ItemUseJourney, TheCavesTheGearTheQuestsAndTheBookmarksTakeTheirItemsFromTheItemPage) {
    const auto dailyKeys = [] {
        std::vector<std::string> keys;
        for (const Ref<DailyQuest>& quest : DailyQuest::GetAll())
            keys.push_back(quest->key());
        return keys;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return !dailyKeys().empty(); }));
    const std::vector<std::string> quests = dailyKeys();
    const double energy = EmpireDungeon::current()->dark_energy_count();
    const int slots = Empire::current()->craft_slots();
    openMyItems("misc_tab");

    ASSERT_TRUE(useFromPage("pi_dark_energy_50"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireDungeon::current()->dark_energy_count() == energy + 50; }));
    ASSERT_TRUE(useFromPage("pi_equipment_bag"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->craft_slots() == slots + 5; }));
    ASSERT_TRUE(useFromPage("pi_refresh_daily"));
    EXPECT_TRUE(journey.client.runUntil([&] { return dailyKeys() != quests; }));
    // Once the period of the daily quests has run its time, the client's timer asks for the next one, which hands
    // them out anew.
    ASSERT_TRUE(DailyQuestTime::Get());
    const double begun = DailyQuestTime::Get()->start();
    const std::vector<std::string> refreshed = dailyKeys();
    // One of them has run and waits for its claim when the period ends: the next period keeps it to be claimed.
    const std::string earned = refreshed.front();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"daily_quest", {{earned, {{"status", 2}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return DailyQuest::Get(earned)->status() == 2; }));
    // A VIP that holds for good brings VIP quests with the next period; outside an alliance no alliance quests come.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserVip", {{"1", {{"vip_level", 1}, {"vip_subscription_expires", 4294967295.0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));
    ASSERT_TRUE(VipQuest::GetAll().empty());
    const double span = QuestLimits::GetInstance().g_kQuestTimeSpan;
    journey.sandbox.advanceClock(span + 5);
    journey.client.skip(span + 5);
    EXPECT_TRUE(journey.client.runUntil([&] {
        return DailyQuestTime::Get()->start() >= begun + span && dailyKeys() != refreshed;
    })) << "no new period of daily quests";
    EXPECT_TRUE(journey.client.runUntil([] {
        return static_cast<int>(VipQuest::GetAll().size()) == QuestLimits::GetInstance().g_kVipQuestLimit;
    })) << "the new period handed out no VIP quests";
    EXPECT_GT(QuestLimits::GetInstance().g_kVipQuestLimit, 0);
    EXPECT_TRUE(AllianceQuest::GetAll().empty());

    // The quest page shows them on a tab of their own, whose refresh takes the VIP quest horn and hands out new ones;
    // the alliance's tab stays away outside an alliance.
    const auto vipKeys = [] {
        std::vector<std::string> keys;
        for (const Ref<VipQuest>& quest : VipQuest::GetAll())
            keys.push_back(quest->key());
        return keys;
    };
    const std::vector<std::string> vipQuests = vipKeys();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4135", {{"item_id", 4135}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_vip") == 1; }));
    press("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    press("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_tab"); }));
    EXPECT_FALSE(journey.screen.isVisible("alliance_tab"));
    press("vip_tab");
    EXPECT_TRUE(journey.screen.hasClass("vip_tab", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("daily_tab", "selected"));
    EXPECT_EQ(journey.screen.visibleWithClass("content_table_cell").size(), vipQuests.size());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("refresh"); }));
    journey.screen.shoot("vip_quests");
    press("refresh");
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_refresh_vip") == 0 && vipKeys() != vipQuests; }))
        << "the refresh handed out no new VIP quests";
    EXPECT_EQ(vipKeys().size(), vipQuests.size());
    // The streak that the server began at the login runs out a day later, as the page counts down.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("streak_time") &&
               journey.screen.text("streak_time") ==
                   localize("quests_streak_ends",
                            {{"time",
                              NumberFormatter::formatTimer(UlvQuestController::GetInstance().remainingStreakTime())}});
    })) << journey.screen.text("streak_time");
    EXPECT_GT(UlvQuestController::GetInstance().remainingStreakTime(), 12 * 3600);
    // From the second VIP level on, the VIP quests are done as they start: the tab says so, and a quest started
    // there waits for its claim at once, with the kingdom's clock standing still.
    EXPECT_FALSE(journey.screen.isVisible("auto_note")) << "the first level completes nothing by itself";
    journey.sandbox.setRecords(User::current()->id(), {{"UserVip", {{"1", {{"vip_level", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("auto_note"); }));
    const auto vipStart = [&] {
        for (const Ref<rml::Element>& target : journey.screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(vipStart()); })) << "a VIP quest to start";
    const std::string started = vipStart()->GetId().substr(std::string_view("start_button_").size());
    journey.sandbox.holdClock();
    journey.screen.tap(vipStart());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("claim_button_" + started); }))
        << "the started quest is done at once";
    EXPECT_EQ(VipQuest::Get(started)->status(), 2);
    journey.sandbox.holdClock(false);
    journey.screen.shoot("vip_quests_autocompleted");
    for (int back = 0;
         back < 6 && (journey.screen.isOpen("daily_quest.rml") || journey.screen.isOpen("quests_root.rml")); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    openMyItems("misc_tab");
    ASSERT_TRUE(DailyQuest::Get(earned)) << "the new period took away a quest completed and not yet claimed";
    EXPECT_EQ(DailyQuest::Get(earned)->status(), 2);
    EXPECT_EQ(DailyQuest::Get(earned)->claimed(), 0);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "timed_quest/check_quest_gen"), 1);
    // A player without a streak had the server start one at once, and its day has not run out.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "timed_quest/reset_quest_streak"), 1);

    const int bookmarks = Empire::current()->bookmark_limit();
    ASSERT_TRUE(useFromPage("pi_bookmarks"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->bookmark_limit() == bookmarks + 5; }));
    const int most = Empire::current()->getMaxInventorySlots();
    ASSERT_TRUE(useFromPage("pi_legendary_bag"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->getMaxInventorySlots() == most + 10; }));

    ASSERT_TRUE(useFromPage("pi_avatar_2"));
    ASSERT_TRUE(useFromPage("pi_adornment_1"));
    const Value unlocked = journey.sandbox.savedPlayer(User::current()->id())["notes"]["unlocked_objects"];
    EXPECT_EQ(unlocked["avatar"]["2"], 1);
    EXPECT_EQ(unlocked["adornment"]["1"], 1);

    // The painter's brush puts the unlocked picture on, chosen on a page where the pictures still for sale are greyed.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4122", {{"item_id", 4122}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_change_image") == 1; }));
    // Where the kingdom fails to say which pictures are unlocked, the page says so and offers none; Back leaves it.
    journey.sandbox.fail({.match = "inventory/get_unlocked_objects", .count = 1});
    tapUse("pi_change_image");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("profile_image_status") == localize("profile_image_unavailable");
    })) << journey.screen.text("profile_image_status");
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        Popup::Close("error_popup.rml");
    EXPECT_FALSE(journey.screen.find("avatar_2"));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("profile_changeimage_popup.rml"); }));
    EXPECT_EQ(owned("pi_change_image"), 1);
    tapUse("pi_change_image");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("avatar_2"); })) << "the pictures";
    EXPECT_TRUE(journey.screen.hasClass("avatar_1", "selected")) << "the one worn";
    EXPECT_TRUE(journey.screen.hasClass("avatar_3", "locked"));
    EXPECT_FALSE(journey.screen.hasClass("avatar_2", "locked"));
    press("avatar_3");
    EXPECT_FALSE(journey.screen.hasClass("avatar_3", "selected")) << "a locked picture is not chosen";
    press("avatar_2");
    EXPECT_TRUE(journey.screen.hasClass("avatar_2", "selected"));
    journey.screen.shoot("profile_image_page");
    // A change that the server fails keeps the brush and the page, with the choice there to wear again.
    journey.sandbox.fail({.match = "inventory/change_profile_image", .count = 1});
    press("wear_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_change_image"), 1);
    EXPECT_TRUE(journey.screen.isOpen("profile_changeimage_popup.rml"));
    EXPECT_TRUE(journey.screen.hasClass("avatar_2", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("wear_btn", "disabled"));
    press("wear_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_change_image") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Empire::current()->integer("profile_image_idx"_k) == 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("profile_changeimage_popup.rml"); }));

    // The scribe's quill gives the empire the name typed on a page of its own; the hero's name waits out its lock.
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4150", {{"item_id", 4150}, {"item_count", 1}}},
                                          {"4151", {{"item_id", 4151}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_rename_profile") == 1 && owned("pi_rename_hero") == 1; }));
    tapUse("pi_rename_profile");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    EXPECT_NE(journey.screen.text("rename_current").find(Empire::current()->getName()), std::string::npos);
    journey.screen.type("name_field", "Iron Vale");
    journey.screen.shoot("rename_page");
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_profile") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Empire::current()->getName() == "Iron Vale"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    const std::string lock = std::to_string(City::current()->id()) + ".11";
    journey.sandbox.setRecords(
        userId,
        {{"citybuff",
          {{lock,
            {{"buff_id", 11}, {"status", 1}, {"start_time", serverTime()}, {"end_time", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") > 0; }));
    tapUse("pi_rename_hero");
    const auto errorTitle = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["title"_k].text() : "";
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return errorTitle() == "hero_name_locked_title"; }));
    EXPECT_FALSE(journey.screen.isOpen("changing_name.rml"));
    EXPECT_EQ(owned("pi_rename_hero"), 1);
    Popup::CloseAll();

    // Once the lock has run out, the quill names the hero on the same page. The kingdom judges the lock by its own
    // clock, which the client's reckoning of it may run ahead of.
    journey.sandbox.setRecords(userId, {{"citybuff", {{lock, {{"end_time", journey.sandbox.now() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") <= 0; }));
    tapUse("pi_rename_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    journey.screen.type("name_field", "Brightblade");
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_hero") == 0; })) << errorTitle();
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->name() == "Brightblade"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    // A shovel is for a locked plot of the city: used from the bag, the kingdom says where, and the shovel stays.
    const double shovels = owned("pi_hephaestus_shovel");
    ASSERT_GE(shovels, 1);
    tapUse("pi_hephaestus_shovel");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Tap a locked plot in the city to use this.");
    Popup::CloseAll();
    EXPECT_EQ(owned("pi_hephaestus_shovel"), shovels);
}

TEST_F(ItemUseJourney, ARefillAndARandomTeleportWorkFromTheCombatItems) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<UserAttackDataLimit> limit = UserAttackDataLimit::Get("solo_limit_elite");
        return limit && limit->attacks_remaining() == 0;
    }));
    openMyItems("combat_tab");
    ASSERT_TRUE(useFromPage("pi_attack_refill"));
    EXPECT_TRUE(
        journey.client.runUntil([] { return UserAttackDataLimit::Get("solo_limit_elite")->attacks_remaining() > 0; }));

    const TileLocation before = City::current()->map().value();
    ASSERT_TRUE(useFromPage("pi_random_teleport", {"ok"}));
    EXPECT_TRUE(journey.client.runUntil([&] { return City::current()->map() != before; }));
    EXPECT_EQ(City::current()->province_id(), before.province_id);

    // Without an alliance, the teleport to the alliance's leader says so in a passing note; nothing is sent and the
    // item stays.
    const double leaderTeleports = owned("pi_alliance_leader_teleport");
    ASSERT_GT(leaderTeleports, 0);
    tapUse("pi_alliance_leader_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_error_toast.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("content"), localize("alliancecontroller_not_in_alliance"));
    journey.screen.shoot("leader_teleport_without_alliance");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "alliance/get_closest_empty_tile_from_leader"), 0);
    EXPECT_EQ(owned("pi_alliance_leader_teleport"), leaderTeleports);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_error_toast.rml"); })) << "it passes";
    // Nor does the teleport to the alliance's fortress go anywhere without an alliance: a notice says why.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3405", {{"item_id", 3405}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_alliance_territory_teleport") == 1; }));
    tapUse("pi_alliance_territory_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("alliancecontroller_not_in_alliance"));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_alliance_territory_teleport"), 1);

    // The bind to an ancient realm warns of what it means first; the city stands in a realm of another kind, so the
    // kingdom refuses it, the player is told why and the seal stays.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4125", {{"item_id", 4125}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_ancient_kingdom_bind") == 1; }));
    tapUse("pi_ancient_kingdom_bind");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "the warning";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_ancient_kingdom_bind") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "why not";
    journey.screen.shoot("ancient_bind_refused");
    press("ok");
    EXPECT_EQ(owned("pi_ancient_kingdom_bind"), 1);

    // A ward for a resource tile is placed from the map, never from the bag, which says so and keeps it.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4137", {{"item_id", 4137}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_grove_shield_8h") == 1; }));
    tapUse("pi_grove_shield_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Use this item on a tile of the world map.");
    press("ok");
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/use_resource_shield_item"));
    EXPECT_EQ(owned("pi_grove_shield_8h"), 1);

    // A bot's prison holds the hero: its page tells who holds it and for what bounty, and the hemlock sent from the bag
    // lets it die there. Its page then offers to bring it back, and the resurrection bought there does. The kingdom's
    // time stands still meanwhile, so that the bot neither frees nor executes the hero first.
    journey.sandbox.holdClock();
    const std::int64_t captor = sandbox::GameServer::kFirstBotId;
    const std::string hero = std::to_string(Hero::current()->id());
    const std::string cell = "1." + std::to_string(User::current()->id()) + ".1." + hero;
    journey.sandbox.setRecords(captor, {{"captured_hero", {{cell, {{"name", "hero_sela_name"}, {"army_id", 0}}}}}});
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{hero, {{"status", Hero::CAPTURED}, {"captor_name", "Warden Osk"}, {"bounty", 4000}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->isCaptured(); }));

    // The captor's city on the map shows that its prison holds a hero, and the coin of the bounty on it.
    const Value prisonMap = journey.sandbox.savedPlayer(captor)["records"]["city"]["1"]["map"];
    const TileLocation prisonAt{prisonMap["province_id"].integer(), prisonMap["chunk_id"].integer(),
                                prisonMap["tile_id"].integer()};
    WorldScene::OpenTo(prisonAt);
    const auto shows = [&](std::string_view image) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(prisonAt.province_id, prisonAt.chunk_id, prisonAt.tile_id) : nullptr;
        if (SceneManager::GetInstance().getActiveSceneName() != "Field" || !tile ||
            tile->data.integer("captured_heroes_total"_k) != 1)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() && icon->getSprite()->getTextureName().find(image) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(journey.client.runUntil([&] { return shows("wm_captive_icon") && shows("wm_bounty_coin"); }))
        << "the captor's city shows no captive";
    journey.screen.shoot("item_use_prison_on_map");
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_captured_profile.rml"); }));
    EXPECT_EQ(journey.screen.text("captor_name"), "Warden Osk");
    EXPECT_EQ(journey.screen.text("bounty_amount"), "4,000");
    // A higher bounty named while the page is open shows at once: the page follows the hero's record.
    journey.sandbox.setRecords(User::current()->id(), {{"hero", {{hero, {{"bounty", 6000}}}}}});
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("bounty_amount") == "6,000"; }))
        << journey.screen.text("bounty_amount");
    EXPECT_TRUE(journey.screen.isOpen("hero_captured_profile.rml")) << "the hero is still held";
    press("close");

    ASSERT_GT(City::current()->getCityBonus("unlock_executable"), 0) << "the cemetery allows it";
    openMyItems("combat_tab");
    const std::string name = localize(Hero::current()->name());
    ASSERT_FALSE(name.empty());
    bool told = false;
    ASSERT_TRUE(useFromPage("pi_hemlock"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        for (const Toast& toast : Toasts::getToasts())
            told = told || (toast.unlocalized_title == "toasts_4_title" &&
                            toast.content.toMarkup().str().find(name) != std::string::npos);
        return Hero::current()->isDead() && told;
    })) << "the notice names the hero";
    EXPECT_FALSE(journey.sandbox.savedPlayer(captor)["records"]["captured_hero"][Key(cell)].isPresent());

    // The cemetery lists the hero among the player's dead, under the player's own name.
    press("nav_back_btn");
    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_graveyard_upgrade.rml"); }));
    press("deaths_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("executed_hero_list"); }));
    EXPECT_TRUE(journey.screen.text("hero_name").ends_with("(Level 1)")) << journey.screen.text("hero_name");
    EXPECT_EQ(journey.screen.text("owner_name_type"), "Owner");
    EXPECT_EQ(journey.screen.text("owner_name"), Empire::current()->getName());
    EXPECT_FALSE(journey.screen.isVisible("more_heroes")) << "one short page holds them all";
    journey.screen.shoot("graveyard_deaths");
    press("nav_back_btn");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("resurrect_btn"); }));
    press("resurrect_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    press("accept");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->isAvailable(); }));
    journey.sandbox.holdClock(false);
}

/// The gear chest fills the forge's slots, and a beast at home takes its tonic and its token.
TEST_F(ItemUseJourney, AGearChestAndTheBeastItemsWorkFromTheItemPage) {
    const std::string city = std::to_string(City::current()->id());
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"beast_unit", {{city + ".1", {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));

    const std::size_t gear = EmpireCraftItem::GetAll().size();
    openMyItems("treasures_tab_btn");
    ASSERT_TRUE(useFromPage("pi_gear_chest"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireCraftItem::GetAll().size() == gear + 2; }));

    press("misc_tab");
    ASSERT_TRUE(useFromPage("pi_beast_level"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedBeastUnit::GetByBeastId(1)->getLevel() == 3; }));
    const double points = SyncedBeastUnit::GetByBeastId(1)->getTotalSkillPoints();
    ASSERT_TRUE(useFromPage("pi_beast_skill_point"));
    EXPECT_TRUE(
        journey.client.runUntil([&] { return SyncedBeastUnit::GetByBeastId(1)->getTotalSkillPoints() == points + 1; }));
}

} // namespace
} // namespace veldrane
