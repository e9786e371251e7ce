#include "support/ItemUseJourney.h"

// Items: the alliance store, chests opened at once, sliders, VIP days, dungeon boosts and the number pad.

namespace veldrane {
namespace {

/// A member buys from the alliance's store with the loyalty earned for the alliance, at once and without a question;
/// short of it, the store says how loyalty is earned and nothing is bought.
TEST_F(ItemUseJourney, AMemberBuysFromTheAllianceStoreWithLoyalty) {
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Oak Shields", "OAK"));
    for (int back = 0; back < 4 && journey.screen.isOpen("alliance.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    const auto userId = User::current()->id();
    // A new alliance has raised no fortress yet, so the teleport to it says so and stays in the bag.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"3405", {{"item_id", 3405}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_alliance_territory_teleport") == 1; }));
    openMyItems("combat_tab");
    tapUse("pi_alliance_territory_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Your alliance has no fortress.");
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_alliance_territory_teleport"), 1);
    closeAllNavDocuments();
    const auto loyalty = [] { return Currency::GetByUID("cur_loyalty")->getCount(); };
    journey.sandbox.setRecords(userId, {{"empire", {{"1", {{"loyalty", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 5; }));
    press("nav_items");
    press("alliance_tab");
    press("resources_tab");
    const std::string buy = "button_pi_alliance_food_5k";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }))
        << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("alliance_store");
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("not_enough_loyalty"));
    press("ok");
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/purchase_item"));

    // An alliance token from the bag adds its loyalty, and so does a key ring its market credits.
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4138", {{"item_id", 4138}, {"item_count", 1}}},
                                          {"4139", {{"item_id", 4139}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_loyalty_50") == 1 && owned("pi_market_credit_100") == 1; }));
    const auto credits = [] { return Currency::GetByUID("cur_credit")->getCount(); };
    const double creditsBefore = credits();
    press("my_items_tab");
    press("misc_tab");
    ASSERT_TRUE(useFromPage("pi_loyalty_50"));
    EXPECT_TRUE(journey.client.runUntil([&] { return loyalty() == 55; }));
    ASSERT_TRUE(useFromPage("pi_market_credit_100"));
    EXPECT_TRUE(journey.client.runUntil([&] { return credits() == creditsBefore + 100; }));
    EXPECT_EQ(journey.sandbox.savedPlayer(userId)["records"]["EmpireMarket"][Key(std::to_string(userId))]["credit"],
              creditsBefore + 100);

    press("alliance_tab");
    press("resources_tab");
    const double before = owned("pi_alliance_food_5k");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }));
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 45; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_alliance_food_5k") == before + 1; }));
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml")) << "loyalty is spent without a question";
}

/// Loyalty kept from an alliance buys nothing in the alliance's store once the player is in none: the kingdom says
/// why, and nothing is bought or spent.
TEST_F(ItemUseJourney, WithoutAnAllianceTheAllianceStoreSellsNothingForLoyalty) {
    ASSERT_FALSE(AllianceController::GetInstance().hasAlliance());
    const auto loyalty = [] { return Currency::GetByUID("cur_loyalty")->getCount(); };
    journey.sandbox.setRecords(User::current()->id(), {{"empire", {{"1", {{"loyalty", 500}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 500; }));
    press("nav_items");
    press("alliance_tab");
    press("resources_tab");
    const std::string buy = "button_pi_alliance_food_5k";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }))
        << strings::join(journey.screen.documents(), ", ");
    const double before = owned("pi_alliance_food_5k");
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("alliance_error_not_member"));
    press("ok");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_alliance_food_5k"), before);
    EXPECT_EQ(loyalty(), 500);
}

/// The bag's chests tab opens every chest of the bag at once from its own button, after a question, and tells what
/// they held in one popup.
TEST_F(ItemUseJourney, TheChestsTabOpensAllTheChestsOfTheBagAtOnce) {
    ASSERT_GT(owned("pi_lucky_chest"), 0);
    // The button comes with a bonus of the empire, which no sample research grants.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"empirebonus", {{std::to_string(User::current()->id()), {{"open_all_all_chests", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Empire::current()->getBonus("open_all_all_chests") > 0; }));
    openMyItems("treasures_tab_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("open_all_chests_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("open_all_chests_btn", "disabled_btn"));
    // The lucky chest's icon is drawn from its template: the chest, and a clover badge with its shine over it.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("use_btn_pi_lucky_chest")); }));
    Ref<rml::Element> row = journey.screen.find("use_btn_pi_lucky_chest");
    while (row && !row->IsClassSet("row"))
        row = row->GetParentNode();
    ASSERT_TRUE(row);
    const Ref<rml::Element> picture = row->GetElementById("picture");
    ASSERT_TRUE(picture);
    const auto layer = [&](std::string_view name) {
        const std::vector<Ref<rml::Element>> found = picture->GetElementsByClassName(name);
        return found.size() == 1 ? found.front()->GetAttribute("src") : std::string("none");
    };
    EXPECT_EQ(layer("tmpl_body"), "icon_chest.svg");
    EXPECT_EQ(layer("tmpl_badge"), "icon_tmpl_clover.svg");
    EXPECT_EQ(layer("tmpl_shine"), "icon_tmpl_shine.svg");
    EXPECT_EQ(picture->GetElementById("dynamic_image")->GetAttribute("src"), "") << "the template draws the chest";
    journey.client.frames(3);
    journey.screen.shoot("lucky_chest_icon");
    press("open_all_chests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "the question";
    journey.screen.shoot("open_all_chests_question");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(owned("pi_lucky_chest"), 0);
    EXPECT_FALSE(journey.screen.childTexts("rows").empty()) << "what the chests held";
    journey.client.frames(3);
    journey.screen.shoot("open_all_chests_result");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
}

/// Where chests may be opened many at once, Use on a stack of random chests asks how: one, as many as the VIP level
/// opens at once, or with a chest opener from the bag, which opens as many as its value and is used up.
TEST_F(ItemUseJourney, TheVipLevelAndAChestOpenerOpenSeveralLuckyChestsAtOnce) {
    const auto userId = User::current()->id();
    ASSERT_EQ(owned("pi_lucky_chest"), 6);
    const double now = serverTime();
    journey.sandbox.setRecords(
        userId,
        {{"GameFeatureCohort", {{"Global", {{"OpenMultipleChestFeature", now}}}}},
         {"UserVip", {{"1", {{"vip_level", 2}, {"vip_points", 300}, {"vip_subscription_expires", now + 3600}}}}},
         {"EmpireInventory", {{"410", {{"item_id", 410}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("OpenMultipleChestFeature") && owned("pi_chest_opener_5") == 1 &&
               SyncedUserVip::isActive() && SyncedUserVip::current()->vip_level() == 2;
    }));
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_random_chest"); };
    // An opener used by itself has no chest to open: it asks nothing of the kingdom and stays in the bag.
    const auto requestsBefore = journey.sandbox.requests().size();
    openMyItems("misc_tab");
    tapUse("pi_chest_opener_5");
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_chest_opener_5"), 1);
    std::vector<std::string> sent = journey.sandbox.requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(requestsBefore));
    EXPECT_EQ(std::ranges::count_if(sent, [](const std::string& name) { return name.starts_with("inventory/"); }), 0)
        << testing::PrintToString(sent);
    press("treasures_tab_btn");
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    EXPECT_TRUE(journey.screen.isVisible("use_one"));
    EXPECT_TRUE(journey.screen.isVisible("use_item")) << "the bag holds an opener";
    ASSERT_TRUE(journey.screen.isVisible("use_vip")) << "the second VIP level opens three at once";
    EXPECT_EQ(journey.screen.text("use_vip"), "Open 3");
    journey.client.frames(3);
    journey.screen.shoot("chest_open_many_question");
    EXPECT_EQ(asked(), 0);
    press("use_vip");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 3; }));
    EXPECT_EQ(owned("pi_chest_opener_5"), 1) << "the VIP level's opening takes no opener";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));

    // "Open one" opens one.
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    press("use_one");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));

    // The opener's list holds the bag's openers; picking the one of five opens the two chests left.
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    press("use_item");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_chest_opener_5"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    journey.screen.shoot("chest_opener_list");
    press("use_btn_pi_chest_opener_5");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_chest_opener_5") == 0; })) << "the opener is used up";
    EXPECT_EQ(asked(), 3) << "one request for each way";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    journey.client.frames(3);
    journey.screen.shoot("chest_opener_result");
}

/// Where sliders are on, a speed-up's cell on a timer's page offers a slider up to the number that the time left
/// needs, and uses that many at once.
TEST_F(ItemUseJourney, ASliderUsesSeveralSpeedUpsAtOnce) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"GameFeatureCohort", {{"Global", {{"SliderFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("SliderFeature"); }));
    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress() && !stronghold()->_expected(); }));
    const double ends = journey.sandbox.advanceClock(0) + 3600;
    journey.sandbox.setRecords(userId, {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", ends}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() == ends; }));
    journey.client.advance(1.5);
    press("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_speedup_1m"); }));
    // The cell of the minute's speed-up, which holds its use button and its slider.
    Ref<rml::Element> cell = journey.screen.find("use_btn_pi_speedup_1m");
    while (cell && !cell->GetElementById("slider"))
        cell = Ref<rml::Element>(cell->GetParentNode());
    ASSERT_TRUE(cell) << "no slider beside the use button";
    const Ref<rml::Element> slider = cell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return slider->IsElementReallyVisible(); }));
    const double minutes = owned("pi_speedup_1m");
    slider->SetValue("3");
    slider->DispatchEvent("change");
    journey.client.frames(2);
    journey.screen.shoot("speedup_slider");
    press("use_btn_pi_speedup_1m");
    // Several at once are used after a question.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    EXPECT_EQ(owned("pi_speedup_1m"), minutes);
    journey.screen.shoot("speedup_slider_question");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_1m") == minutes - 3; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() <= ends - 180; }));
}

/// Where sliders are on, the bag's skill points and VIP points take a slider too: the count chosen is used after a
/// question, and a popup tells what they gave in all.
TEST_F(ItemUseJourney, ASliderInTheBagUsesSeveralSkillPointsAtOnce) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"SliderFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("SliderFeature"); }));
    const double points = Hero::current()->availableHeroSkillPoints();
    const double owns = owned("pi_hero_skill_point");
    ASSERT_GE(owns, 2);
    openMyItems("misc_tab");
    const std::string button = "use_btn_pi_hero_skill_point";
    for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    Ref<rml::Element> cell = journey.screen.find(button);
    while (cell && !cell->GetElementById("slider"))
        cell = Ref<rml::Element>(cell->GetParentNode());
    ASSERT_TRUE(cell) << "no slider beside the use button";
    const Ref<rml::Element> slider = cell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return slider->IsElementReallyVisible(); }));
    slider->SetValue("2");
    slider->DispatchEvent("change");
    journey.client.frames(2);
    press(button);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    journey.screen.shoot("bag_slider_question");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_skill_point") == owns - 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return Hero::current()->availableHeroSkillPoints() == points + 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("open_x_resource_popup.rml"); }))
        << "what they gave in all";
    journey.client.frames(3);
    journey.screen.shoot("bag_slider_total");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("open_x_resource_popup.rml"); }));

    // The VIP points take theirs as well: two of a hundred give 200 points, past the first level's 100.
    const double vipItems = owned("pi_vip_points_100");
    ASSERT_GE(vipItems, 2);
    ASSERT_EQ(SyncedUserVip::current()->vip_level(), 0);
    Ref<rml::Element> vipCell = journey.screen.find("use_btn_pi_vip_points_100");
    for (int drag = 0; drag < 20 && !vipCell; ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
        vipCell = journey.screen.find("use_btn_pi_vip_points_100");
    }
    while (vipCell && !vipCell->GetElementById("slider"))
        vipCell = Ref<rml::Element>(vipCell->GetParentNode());
    ASSERT_TRUE(vipCell);
    const Ref<rml::Element> vipSlider = vipCell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return vipSlider->IsElementReallyVisible(); }));
    vipSlider->SetValue("2");
    vipSlider->DispatchEvent("change");
    journey.client.frames(2);
    press("use_btn_pi_vip_points_100");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_vip_points_100") == vipItems - 2; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return SyncedUserVip::current()->vip_level() == 1 && SyncedUserVip::current()->number("vip_points"_k) == 200;
    }));

    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("open_x_resource_popup.rml"); }))
        << "what the points gave in all";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("open_x_resource_popup.rml"); }));

    // Chests of the treasures open three at once the same way.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"404", {{"item_id", 404}, {"item_count", 3}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_scholars_chest") == 3; }));
    const double scrolls = owned("pi_research_speedup_5m");
    press("treasures_tab_btn");
    Ref<rml::Element> chestCell = journey.screen.find("use_btn_pi_scholars_chest");
    for (int drag = 0; drag < 20 && !chestCell; ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
        chestCell = journey.screen.find("use_btn_pi_scholars_chest");
    }
    ASSERT_TRUE(chestCell) << "the chest's use button";
    while (chestCell && !chestCell->GetElementById("slider"))
        chestCell = Ref<rml::Element>(chestCell->GetParentNode());
    ASSERT_TRUE(chestCell) << "no slider beside the chest";
    const Ref<rml::Element> chestSlider = chestCell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return chestSlider->IsElementReallyVisible(); }));
    chestSlider->SetValue("3");
    chestSlider->DispatchEvent("change");
    journey.client.frames(2);
    press("use_btn_pi_scholars_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_scholars_chest") == 0; }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_research_speedup_5m") == scrolls + 6; }))
        << "two research speed-ups in each";
}

/// Where the shop sells many at once, an item's second buy button asks how many on the number pad and buys them.
/// Where VIP time does not stack, a day of VIP asks before it replaces a shorter running one, and says that it would
/// gain nothing against a longer one.
TEST_F(ItemUseJourney, ADayOfVipAsksBeforeItReplacesTheRunningVipWhereVipTimeDoesNotStack) {
    const std::int64_t user = User::current()->id();
    const double now = journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort", {{"Global", {{"VipNonStackSubscribeFeature", now}}}}},
         {"UserVip", {{"1", {{"vip_subscription_starts", now - 3600}, {"vip_subscription_expires", now + 3600}}}}},
         {"EmpireInventory", {{"4105", {{"item_id", 4105}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("VipNonStackSubscribeFeature") && SyncedUserVip::isActive() &&
               owned("pi_vip_1d") == 2;
    }));
    const auto vipEnds = [] { return SyncedUserVip::current()->vip_subscription_expires(); };
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_vip_subscription"); };

    // An hour left: the day takes its place, once the player agrees.
    openMyItems("misc_tab");
    tapUse("pi_vip_1d");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("vip_subscription_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Replace Boost?");
    EXPECT_EQ(journey.screen.text("description"), "VIP Time will replace VIP, whose remaining time is lost.");
    EXPECT_TRUE(journey.screen.isVisible("cancel"));
    journey.screen.shoot("vip_replace_question");
    EXPECT_EQ(asked(), 0) << "nothing is used before the answer";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_vip_1d") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return vipEnds() == now + 86400; }))
        << "a day from now, not from the hour's end: " << vipEnds() - now;
    // The passing note says that a day was used, which holds whether the day replaced the hour or was added to it.
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.content.toMarkup().str().find("One day of VIP used") != std::string::npos;
        });
    }));

    // Against two days that are left, a day would gain nothing: the popup says so with one button, and nothing goes.
    journey.sandbox.setRecords(user, {{"UserVip", {{"1", {{"vip_subscription_expires", now + 2 * 86400}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return vipEnds() == now + 2 * 86400; }));
    tapUse("pi_vip_1d");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("vip_subscription_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "No Gain");
    EXPECT_EQ(journey.screen.text("description"), "Your VIP status already lasts longer than this item would.");
    EXPECT_FALSE(journey.screen.find("cancel")) << "one button only";
    journey.screen.shoot("vip_no_gain");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("vip_subscription_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_vip_1d"), 1);
    EXPECT_EQ(asked(), 1);
}

/// A dungeon boost potion drunk from the item page joins the dungeon's boosts; at the boost limit it first asks to take
/// the place of the boost that runs, and nothing goes until the player agrees.
TEST_F(ItemUseJourney, ADungeonBoostPotionFromTheItemPageJoinsTheBoostsAndAsksBeforeItReplacesOne) {
    const auto boosts = [] {
        const Ref<DungeonBoosts> record = DungeonBoosts::current();
        return record ? record->boosts() : std::vector<DungeonBoost>{};
    };
    const auto asked = [&] {
        return std::ranges::count(journey.sandbox.requests(), "inventory/use_favor_item_with_action");
    };
    ASSERT_EQ(owned("pi_ed_boost_defense"), 1);
    ASSERT_TRUE(boosts().empty());

    // No boost runs: the potion goes at once, for its ten moves from the run's start.
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_ed_boost_defense"));
    ASSERT_TRUE(journey.client.runUntil([&] { return !boosts().empty(); }));
    EXPECT_EQ(boosts(), (std::vector<DungeonBoost>{{"pi_ed_boost_defense", 10}}));
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml"));

    // Another boost runs, and one is the limit: the page asks first, and a cancel keeps both where they were.
    const int potion = FavorItem::GetByUID("pi_ed_boost_defense")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"DungeonBoosts",
          {{"1", {{"boosts", Value::list({{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 30}}})}}}}},
         {"EmpireInventory", {{std::to_string(potion), {{"item_id", potion}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        return owned("pi_ed_boost_defense") == 1 && boosts() == std::vector<DungeonBoost>{{"pi_ed_boost_attack", 30}};
    }));
    tapUse("pi_ed_boost_defense");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Replace Boost?");
    const std::string question = journey.screen.text("description");
    EXPECT_NE(question.find("Stoneskin Tonic will replace"), std::string::npos) << question;
    EXPECT_NE(question.find(localize(FavorItem::GetByUID("pi_ed_boost_attack")->getName())), std::string::npos)
        << question;
    journey.screen.shoot("dungeon_boost_replace");
    press("cancel");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml"));
    EXPECT_EQ(asked(), 1) << "only the first use was sent";
    EXPECT_EQ(owned("pi_ed_boost_defense"), 1);

    tapUse("pi_ed_boost_defense");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_ed_boost_defense") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return boosts() == std::vector<DungeonBoost>{{"pi_ed_boost_defense", 10}};
    })) << "the running boost gives way to the new one";
}

TEST_F(ItemUseJourney, TheShopSellsSeveralOfAnItemAtOnceFromTheNumberPad) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"GoldStoreMultiBuyFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("GoldStoreMultiBuyFeature"); }));
    const double before = owned("pi_speedup_5m");
    const double gold = User::current()->favor();
    press("nav_items");
    press("shop_tab");
    press("speed_up_tab");
    const std::string many = "multi_buy_pi_speedup_5m";
    for (int drag = 0; drag < 20 && !journey.screen.isVisible(many); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.screen.isVisible(many));
    EXPECT_FALSE(journey.screen.hasClass(many, "disabled_btn"));
    press(many);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("kb_input"); })) << "the number pad";
    journey.screen.type("kb_input", "");
    input::Input::GetInstance().pressKey(input::Key::SelectAll);
    journey.screen.type("kb_input", "3");
    journey.screen.shoot("shop_multi_buy");
    press("kb_done");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_5m") == before + 3; }));
    EXPECT_EQ(User::current()->favor(), gold - 3 * 40);
}

} // namespace
} // namespace veldrane
