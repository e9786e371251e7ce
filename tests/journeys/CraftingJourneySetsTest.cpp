/*
 * Plays the crafting pages as a player would and checks both what the screen shows and what the
 * client's records hold afterwards. A test puts records, stock or gear into the player's account,
 * waits until the client has them, then opens a document and taps elements by id. The effect of a
 * tap arrives while the client runs, so steps that depend on it wait in runUntil. An ASSERT guards
 * state that later steps build on, while an EXPECT lets the rest go on. Where a tap must do
 * nothing there is no change to wait for, so a few frames pass before the requests or records are
 * read.
 */
#include "support/CraftingJourney.h"

// Crafting from the pages: combining, full gear slots, coins, sets and timed enchantments.

namespace veldrane {
namespace {

// One long walk through the tabs on a single stock, so each part relies on what the parts before
// it left behind. The stock gives each tab its own case: eight rubies leave a full four after one
// combine, four fangs leave none, and five star shards leave one.
TEST_F(CraftingJourney, FourOfAKindCombineIntoOneOfTheNextQualityOnEveryTabAndTheCollectiblePage) {
    giveStock({{201, 8}, {101, 4}, {19, 5}});
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby1"); }));
    journey.screen.tap("combine_btn_gem_ruby1");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(202) == 1; }));
    // One tap combines a single group of four even when the stack holds more: 8 - 4 = 4 rubies
    // stay, enough for another go.
    EXPECT_EQ(stock(201), 4);
    // The gem tab filters its gems by kind: the rubies are plain gems, and no special gem is held.
    EXPECT_TRUE(journey.screen.isVisible("subtabs"));
    EXPECT_TRUE(journey.screen.hasClass("subtab_all", "smal_toggle_on"));
    journey.screen.tap("subtab_special_gem");
    // The filter is applied once the client has run, so the empty note is waited for before the
    // title and the toggle classes are read.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_materials"); }));
    EXPECT_EQ(journey.screen.text("subtab_title"), "Special gems");
    EXPECT_TRUE(journey.screen.hasClass("subtab_special_gem", "smal_toggle_on"));
    EXPECT_FALSE(journey.screen.hasClass("subtab_all", "smal_toggle_on"));
    journey.screen.tap("subtab_gem");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_1"); }));
    EXPECT_EQ(journey.screen.text("subtab_title"), "Gems");
    journey.screen.tap("subtab_all");
    // Back on the full list before the row is tapped, so that the popup below is opened from the
    // unfiltered tab.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("subtab_title") == "All"; }));
    // A tap on a gem's row shows what the gem adds to the gear that holds it.
    journey.screen.tap("combine_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_combine_popup.rml"); }));
    EXPECT_FALSE(journey.screen.text("item_name").empty());
    EXPECT_FALSE(journey.screen.text("stats").empty()) << "what the gem adds";
    journey.client.frames(3);
    shoot("crafting_gem_popup");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_combine_popup.rml"); }));
    // The gems' "get" button opens the store of gem chests under the tab's own title and tip.
    ASSERT_TRUE(journey.screen.isVisible("get_btn"));
    journey.screen.tap("get_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("top_title"), "Get gems");
    const std::vector<std::string> rows = journey.screen.childTexts("store_table");
    // The tip may stand in any row of the store table, so every row is searched; on failure the
    // rows are printed to show what the store did list.
    EXPECT_TRUE(std::ranges::any_of(rows, [](const std::string& row) {
        return row.find("A gem chest holds a random gem.") != std::string::npos;
    })) << testing::PrintToString(rows);
    journey.client.frames(3);
    shoot("crafting_get_gems");
    // A gem chest, bought there and opened at once, holds a ruby or a sapphire of the first two qualities.
    const auto held = [](std::initializer_list<int> ids) {
        double total = 0;
        for (const int id : ids)
            total += stock(id);
        return total;
    };
    // Baselines taken before the purchase. The checks below compare against them, so they hold
    // whatever the player started with; here the rubies alone come to 4 + 1 = 5.
    const double gems = held({201, 202, 211, 212});
    const double gold = User::current()->favor();
    journey.screen.tap("button_pi_gem_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return held({201, 202, 211, 212}) == gems + 1; }));
    // The chest costs 120 of the currency that favor() reports. The balance is read after the wait
    // for the new gem, when the purchase has gone through.
    EXPECT_EQ(User::current()->favor(), gold - 120);
    // One opened chest gives one row. The size is asserted first because front() on an empty list
    // is undefined.
    ASSERT_EQ(journey.screen.childTexts("rows").size(), 1u);
    const std::string gem = journey.screen.childTexts("rows").front();
    EXPECT_TRUE(gem.find("Ruby") != std::string::npos || gem.find("Sapphire") != std::string::npos) << gem;
    journey.client.frames(3);
    shoot("crafting_gem_chest_opened");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    // A VIP of the third level who holds three of them is asked whether to open one or all.
    const double now = serverTime();
    give("UserVip", {{"1", record({{"vip_level", 3},
                                   {"vip_points", 600},
                                   {"vip_subscription_starts", now},
                                   {"vip_subscription_expires", now + 86'400}})}});
    // The inventory key 405 is the chest that owned() knows by its uid, as the wait below shows.
    // These three are held, not bought, so they are opened with the use button rather than the
    // store's buy button.
    give("EmpireInventory", {{"405", record({{"item_count", 3}})}});
    // Both conditions must hold before the tap: the choice between one and all needs the active
    // VIP as well as more than one chest.
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive() && owned("pi_gem_chest") == 3; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_gem_chest"); }));
    journey.screen.tap("use_btn_pi_gem_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_all"); }));
    journey.screen.tap("button_all");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_gem_chest") == 0; }));
    // Still measured from the first baseline: one gem from the bought chest and three from the
    // held ones make gems + 4.
    EXPECT_TRUE(journey.client.runUntil([&] { return held({201, 202, 211, 212}) == gems + 4; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    journey.client.frames(3);
    shoot("crafting_gem_chests_opened");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    // Closes the store only. The combine page lies beneath it with its tabs as they were, so the
    // next tap lands there without a new pushDocument.
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    journey.screen.tap("tab_material");
    // The player does hold star shards at this point, yet the tab counts as empty. That is also
    // what makes the chest's draw below stand out.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_materials"); }))
        << "collectibles have their own page";
    // The materials' store sells a chest of them, whose draw the tab then lists.
    journey.screen.tap("get_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_material_chest"); }));
    // The same get button serves both tabs, so the title is what tells that the store now follows
    // the material tab.
    EXPECT_EQ(journey.screen.text("top_title"), "Get materials");
    journey.screen.tap("button_pi_material_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    // Any of the four ids will do, since the draw is random. The empty note seen before shows that
    // the tab started with nothing, so more than zero means the chest delivered.
    EXPECT_TRUE(journey.client.runUntil([&] { return held({1, 2, 7, 13}) > 0; }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    popDocument();
    // The page was open under the store the whole time; the note has to go without the page being
    // opened again.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_materials"); }));

    // The cores' tab filters by gear type and by set; this player holds no core.
    journey.screen.tap("tab_core");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("subtab_weapon"); }));
    EXPECT_TRUE(journey.screen.hasClass("subtab_all", "smal_toggle_on")) << "a new tab starts on all";
    journey.screen.tap("subtab_set");
    // The title is the sign that the filter changed. The empty note could not serve for that,
    // because without cores it says nothing about which filter is on.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("subtab_title") == "Sets"; }));
    EXPECT_TRUE(journey.screen.isVisible("no_materials"));
    journey.screen.tap("tab_piece");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_piece_fang1"); }));
    EXPECT_FALSE(journey.screen.isVisible("subtabs")) << "pieces have no filters";
    journey.screen.tap("combine_btn_piece_fang1");
    // All four fangs go into one of the next quality, so the stack ends at zero rather than with a
    // rest as the rubies did.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(102) == 1; }));
    EXPECT_EQ(stock(101), 0);
    // With no fang of the first quality left, its button has to leave the page, which happens some
    // frames after the stock changes.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("combine_btn_piece_fang1"); }));

    // A tap on a row shows that one craftable.
    journey.screen.tap("combine_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_cores_pieces_popup.rml"); }));
    // The row now stands for the one piece just made. The popup differs from the gems' one,
    // although both are opened through the same row id.
    EXPECT_EQ(journey.screen.text("item_count"), "Owned: 1");
    EXPECT_FALSE(journey.screen.text("stats").empty());
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_cores_pieces_popup.rml"); }));

    // Banners combine too, once the city's banners can be crafted.
    EXPECT_FALSE(journey.screen.isVisible("tab_banner"));
    popDocument();
    // Both features are given together, and the page is then opened anew with banners in stock, so
    // the tab and its first row are there from the start.
    give("GameFeatureCohort", {{"Global", record({{"CityBannerFeature", 1}, {"CityBannerCraftingFeature", 1}})}});
    giveStock({{301, 4}});
    pushDocument("crafting_combine.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("tab_banner"); }));
    journey.screen.tap("tab_banner");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_banner_lion1"); }));
    journey.screen.tap("combine_btn_banner_lion1");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(302) == 1; }));
    EXPECT_EQ(stock(301), 0);
    popDocument();

    // The collectible page shows one kind of craftable, so the tabs and the store button of the
    // combine page must be absent.
    pushDocument("crafting_collectible.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_mat_starshard1"); }));
    EXPECT_FALSE(journey.screen.isVisible("get_btn"));
    EXPECT_FALSE(journey.screen.isVisible("tabs"));
    journey.client.frames(3);
    shoot("crafting_collectible");
    journey.screen.tap("combine_btn_mat_starshard1");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(20) == 1; }));
    // Five shards less the four combined leave one.
    EXPECT_EQ(stock(19), 1);
    journey.screen.tap("combine_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_popup.rml"); }));
    // The first row is now the level 2 shard, although one of level 1 is still held. Both counts
    // are 1, so the name is what tells the two rows apart.
    EXPECT_EQ(journey.screen.text("item_name"), "Star shard (level 2)");
    EXPECT_EQ(journey.screen.text("item_count"), "Owned: 1");
}

// The numbers are chosen so that a stack which cannot go up by itself, three rubies of the second
// quality, could do so once it receives the result of another.
TEST_F(CraftingJourney, CombineAllLiftsEveryStackOfTheTabOnceItsFeatureIsOn) {
    giveStock({{201, 9}, {202, 3}, {211, 4}});
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby1"); }));
    EXPECT_FALSE(journey.screen.isVisible("combine_all_btn")) << "the feature is off";
    // The page is closed while the feature is switched on and opened again afterwards, and the
    // client must know of the feature before that.
    popDocument();

    give("GameFeatureCohort", {{"Global", record({{"CraftingCombineAllFeature", 1}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("CraftingCombineAllFeature"); }));
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_all_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("combine_all_btn", "disabled"));
    journey.client.frames(3);
    // The gem tab's filters, each drawn from art of its own rather than the placeholder.
    for (const char* filter : {"subtab_all", "subtab_gem", "subtab_special_gem"}) {
        // A filter that is missing yields a null icon instead of a crash, and the assert below
        // then names the filter.
        const Ref<rml::Element> tab = journey.screen.find(filter);
        const Ref<rml::Element> icon = tab ? tab->GetFirstChild() : nullptr;
        ASSERT_TRUE(icon) << filter;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(icon->GetAttribute("src"))) << icon->GetAttribute("src");
    }
    shoot("crafting_combine_all");
    // Each stack goes up as often as it holds four: nine rubies make two, four sapphires one.
    journey.screen.tap("combine_all_btn");
    // The second quality ends at 3 + 2 = 5, not at 1: a tap counts the stacks as they were before
    // it, so what it makes is not combined again in the same go.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(202) == 5 && stock(212) == 1; }));
    EXPECT_EQ(stock(201), 1);
    EXPECT_EQ(stock(211), 0);
    // What that made can go up again with the next tap; then nothing on the tab holds four.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby2"); }));
    journey.screen.tap("combine_all_btn");
    // Of the five rubies four go up and one stays. Each stack on the tab now holds one gem, which
    // is why the button goes off.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(203) == 1; }));
    EXPECT_EQ(stock(202), 1);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("combine_all_btn", "disabled"); }));
    popDocument();

    // The collectible page combines all its star shards the same way.
    giveStock({{19, 8}});
    pushDocument("crafting_collectible.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_mat_starshard1"); }));
    ASSERT_TRUE(journey.screen.isVisible("combine_all_btn"));
    journey.screen.tap("combine_all_btn");
    // Eight shards are two full groups, so two are made and nothing is left over.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(20) == 2; }));
    EXPECT_EQ(stock(19), 0);
}

TEST_F(CraftingJourney, WithEveryGearSlotTakenTheCraftPageSaysSoAndCraftsOnceASlotOpens) {
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    // The arguments are the slot, the recipe and the quality. With a single slot in the account,
    // this one item leaves none free.
    giveItem(1, 4, 3);
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 0; }));
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    // Waits for the second of the two records only; both were given in the same call.
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    // Asks whether the cell exists rather than whether it is visible: the list has to be built
    // before its cells can be tapped.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    // Each tap lays one material down, so a cell is named twice to use both pieces of it. The four
    // together make the recipe that is named below, even while no slot is free.
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");
    EXPECT_TRUE(journey.screen.isVisible("no_room"));
    EXPECT_EQ(journey.screen.text("no_room"),
              "Every gear slot is taken. Disenchant a piece of gear or open a bag of slots to make room.");
    journey.client.frames(3);
    shoot("crafting_no_room");
    const double before = coins();
    journey.screen.tap("craft_btn");
    // Nothing is expected to change, so there is no condition to wait for. The frames give a
    // request time to go out if the button did react.
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/craft_item"), 0) << "the button is off";
    EXPECT_EQ(SyncedCrafting::Get(City::current()->id()), nullptr);
    EXPECT_EQ(coins(), before);

    // A second slot: the note goes while the page is open, and the same materials start the job.
    give("empire", {{"1", record({{"craft_slots", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // The price is taken when the job starts: exactly 500 less than the balance read before the
    // first, fruitless tap.
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 500; })) << coins();
}

TEST_F(CraftingJourney, ACraftThePlayerCannotPayForWaitsForTheCoins) {
    const auto setCoins = [&](double amount) {
        // The record holds 3600 times the amount that coins() reports, so 200 coins are written as
        // 720,000. The wait accepts up to 50 more than the amount instead of asking for an exact
        // match.
        give("CityResource", {{"1.5", record({{"amount", amount * 3600}, {"update_ts", serverTime()}})}});
        ASSERT_TRUE(journey.client.runUntil([&] { return coins() >= amount && coins() < amount + 50; })) << coins();
    };
    setCoins(200);
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    // The cost is shown although it cannot be paid: 500 against the 200 or slightly more that the
    // player has.
    EXPECT_EQ(journey.screen.text("cost"), "500");
    EXPECT_TRUE(journey.screen.isVisible("no_coins"));
    EXPECT_EQ(journey.screen.text("no_coins"), "You have too little to pay for this craft.");
    EXPECT_TRUE(journey.screen.hasClass("craft_btn", "disabled"));
    journey.screen.tap("craft_btn");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/craft_item"), 0);

    // 800 covers the 500, so the note goes with the page still open and the materials still in
    // place.
    setCoins(800);
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
}

// Two causes can hold the button, no slot or too few coins. The test lifts them one at a time, so
// each is seen to hold it without the other.
TEST_F(CraftingJourney, TheCoreForgeHoldsItsButtonWhileEveryGearSlotIsTakenOrTheCoinsAreShort) {
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    giveItem(1, 4, 3);
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 0; }));
    // One core and one piece, just enough for a single forging; both have to be chosen before the
    // overview with the button appears.
    giveStock({{16, 1}, {106, 1}});
    pushDocument("crafting_forge.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_16"); }));
    journey.screen.tap("core_16");
    journey.screen.tap("piece_106");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_TRUE(journey.screen.isVisible("no_room"));
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
    journey.screen.tap("forge_btn");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/craft_core"), 0);
    // With the slot free but too few coins for the 2,600 it costs, the forge still waits.
    give("CityResource", {{"1.5", record({{"amount", 1000 * 3600}, {"update_ts", serverTime()}})}});
    give("empire", {{"1", record({{"craft_slots", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_coins"); }));
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
    // 1,000 coins were below the price of 2,600 and 5,000 are above it, so the last cause is gone
    // and the button comes free.
    give("CityResource", {{"1.5", record({{"amount", 5000 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));

    give("empire", {{"1", record({{"craft_slots", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // The core is spent as soon as the job exists, not when the job ends.
    EXPECT_EQ(stock(16), 0);
}

TEST_F(CraftingJourney, FiveLegendaryPiecesOfASetGiveItsBaseBonusAndSevenTheFullOne) {
    const int recipes[] = {1, 2, 3, 4, 5, 5, 5};
    // Slots 1 to 5 get recipes 1 to 5, one of each, all of quality 6.
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, recipes[slot - 1], 6);
    ASSERT_TRUE(journey.client.runUntil([] { return item(5) != nullptr && Hero::current() != nullptr; }));
    const Ref<Hero> hero = Hero::current();
    // Puts a piece on by a direct request instead of through a page, with the same number for the
    // gear slot and the inventory slot. It waits until the piece is worn, so each request is done
    // before the next one goes out.
    const auto wear = [&](int slot) {
        NetController::GetInstance().netRequest(
            {.controller = "hero",
             .action = "equip_item",
             .params = {{"hero_id", hero->id()}, {"equipslot_id", slot}, {"invslot_id", slot}}});
        ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->isEquipped(); })) << slot;
    };
    for (int slot = 1; slot <= 5; ++slot)
        wear(slot);
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).count, 5);
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).uid, "set_storm");
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    // Green marks a bonus that is given and grey one that is not. Five pieces earn the base bonus
    // while the full one stays out of reach.
    EXPECT_TRUE(journey.screen.hasClass("set_base_bonus_troop_attack", "green_text"));
    EXPECT_TRUE(journey.screen.hasClass("set_full_bonus_troop_health", "grey_text"));
    popDocument();
    // The popup must be gone before it is asked for again, or the wait for the second one would be
    // met by the first.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));

    giveItem(6, 5, 6);
    giveItem(7, 5, 6);
    ASSERT_TRUE(journey.client.runUntil([] { return item(7) != nullptr; }));
    wear(6);
    wear(7);
    // Slots 5, 6 and 7 hold the same recipe, and each of them counts: the set's count goes by
    // pieces worn, not by different recipes.
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).count, 7);
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("set_full_bonus_troop_health", "green_text"));
}

/// The storm set keeps a base bonus for its fourth quality: five pieces of that quality give it, and one piece below
/// it leaves the set without a bonus.
TEST_F(CraftingJourney, FiveStormPiecesOfTheFourthQualityGiveTheBonusThatTheSetKeepsForThatQuality) {
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, slot, 4);
    ASSERT_TRUE(journey.client.runUntil([] { return item(5) != nullptr && item(5)->quality() == 4; }));
    // Opens the popup, reads it and closes it again, so it can be called more than once. It
    // returns a value, which rules out ASSERT inside it, as that macro needs a void function; its
    // waits are EXPECTs for that reason.
    const auto baseBonus = [&] {
        Craft::setDetailsClicked(1, 0);
        EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
        const bool given = journey.screen.hasClass("set_base_bonus_troop_attack", "green_text");
        EXPECT_TRUE(journey.screen.hasClass("set_full_bonus_troop_health", "grey_text")) << "no full set";
        popDocument();
        EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
        return given;
    };
    EXPECT_TRUE(baseBonus());
    giveItem(3, 3, 3);
    // An item already lay in slot 3, so a test for null would pass at once. The quality is what
    // shows that the weaker piece has replaced it, leaving four of the needed quality.
    ASSERT_TRUE(journey.client.runUntil([] { return item(3)->quality() == 3; }));
    EXPECT_FALSE(baseBonus()) << "the third piece is below the kept quality";
}

/// A hero in the five storm pieces, without the studies of their slots, shows no set on the page. A set preview from
/// the player's items lights it; the core preview, which counts only core and relic gear, takes its place and puts it
/// out; the lasting preview lights it again.
TEST_F(CraftingJourney, ASetPreviewLightsTheHerosSetBeforeItsStudiesForTheGearItCounts) {
    // Quality 6 and five different recipes: the pieces alone would earn the base bonus, so only
    // the missing studies keep the page dark.
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, slot, 6);
    give("EmpireInventory", {{"3311", record({{"item_id", 3311}, {"item_count", 1}})},
                             {"3312", record({{"item_id", 3312}, {"item_count", 1}})},
                             {"3313", record({{"item_id", 3313}, {"item_count", 1}})}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return item(5) && Hero::current() && owned("pi_set_preview_perm") == 1; }));
    const Ref<Hero> hero = Hero::current();
    for (int slot = 1; slot <= 5; ++slot) {
        NetController::GetInstance().netRequest(
            {.controller = "hero",
             .action = "equip_item",
             .params = {{"hero_id", hero->id()}, {"equipslot_id", slot}, {"invslot_id", slot}}});
        ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->isEquipped(); })) << slot;
    }
    ASSERT_TRUE(journey.client.settle());
    // The taps that follow go to the navigation bar, so they start from a screen without popups.
    Popup::CloseAll();
    // Waits for the element before tapping it and then lets half a second pass, so that the next
    // step finds the result of the tap.
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id;
        journey.screen.tap(id);
        journey.client.advance(0.5);
    };
    // The glow of the hero's page: blue for a set of five.
    const auto glow = [&](const char* shot) {
        journey.screen.tap("nav_more");
        journey.screen.tap("more_hero");
        EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
        EXPECT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("hero_animation")); }));
        journey.client.frames(3);
        // Both signs are needed: the blue background alone does not count as lit while the
        // animation itself is hidden.
        const bool lit = journey.screen.hasClass("body_container", "animation_blue_bg") &&
                         !journey.screen.hasClass("hero_animation", "hide");
        shoot(shot);
        closeAllNavDocuments();
        EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_V3.rml"); }));
        return lit;
    };
    // Uses one item from the player's own list. The flag says whether another preview is running,
    // in which case the page asks before it replaces that one.
    const auto use = [&](std::string_view uid, bool replaces) {
        press("nav_items");
        press("my_items_tab");
        press("misc_tab");
        // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
        const std::string button = "use_btn_" + std::string(uid);
        // Ends as soon as the button exists and gives up after 20 drags: five one way, then up to
        // fifteen the other, which is enough to cross back over the first stretch. If the button
        // never came, the press below reports it.
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        press(button);
        if (replaces) {
            ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
            EXPECT_EQ(journey.screen.text("title"), "Replace Boost?");
            journey.screen.tap("ok");
        }
        // The player had one of each preview, so a count of zero shows that this one was spent.
        ASSERT_TRUE(journey.client.runUntil([&] { return owned(uid) == 0; })) << uid;
        closeAllNavDocuments();
    };
    const auto previewIs = [](std::string_view buff) { return CityBuff::HasSetBonusPreviewBuff().uid == buff; };

    EXPECT_FALSE(glow("set_preview_none")) << "the slots' studies are not done";
    // An ASSERT inside a helper ends only that helper. The macro carries the failure over to the
    // test, which would otherwise go on with the wrong preview running.
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview", false));
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus"); }));
    EXPECT_TRUE(glow("set_preview_whole")) << "the preview counts every piece";
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview_core", true));
    // Waits for the new preview by its uid, since the old one is still running up to the change
    // and would otherwise decide what the page shows.
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus_core"); }));
    EXPECT_FALSE(glow("set_preview_core")) << "the storm pieces are lasting gear, not cores";
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview_perm", true));
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus_perm"); }));
    EXPECT_TRUE(glow("set_preview_lasting"));
}

TEST_F(CraftingJourney, ATimedEnchantmentGoesOnTheGearForItsPriceAndEndsOnTime) {
    giveItem(1, 4, 6);
    // Three reagents pay for exactly the two enchantments below: the first takes one and the
    // second two.
    give("EmpireInventory", {{"3304", record({{"item_count", 3}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && owned("pi_blaze_reagent") == 3; }));
    pushDocument("gear_details.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_1"); }));
    EXPECT_TRUE(journey.screen.isVisible("buff_apply_2")) << "a buff for every type fits a blade too";
    EXPECT_FALSE(journey.screen.isVisible("buff_active"));
    // The blade takes all five of the page's actions, and each lies whole on the screen with its name inside it.
    for (const char* action : {"set_btn", "gems_btn", "disenchant_btn", "enchant_btn", "improve_btn"}) {
        ASSERT_TRUE(journey.screen.isVisible(action)) << action;
        EXPECT_TRUE(journey.screen.isUncovered(action)) << action;
        const Ref<rml::Element> button = journey.screen.find(action);
        // A name too long for its button makes the content wider than the box. One unit of slack
        // is allowed.
        EXPECT_LE(button->GetScrollWidth(), button->GetClientWidth() + 1) << action << " holds its name";
    }

    journey.screen.tap("buff_apply_1");
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->hasBuff(); }));
    EXPECT_EQ(item(1)->getBuff()->gear_buff_id(), 1);
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_blaze_reagent") == 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_active"); }));
    // With a start position of 0, rfind finds the text only at the very beginning, so this checks
    // the prefix and leaves the rest of the line open.
    EXPECT_EQ(journey.screen.text("buff_active").rfind("Blaze: ", 0), 0u) << journey.screen.text("buff_active");
    journey.client.frames(3);
    shoot("gear_buffs");

    // The gear list shows the running enchantment on the blade's icon: its countdown, and its flames in the art.
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("gear_details.rml"); }));
    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("equipment_btn"); }));
    journey.screen.tap("equipment_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); }));
    // Looks a part up inside the icon of slot 1 rather than on the whole page. It gives null while
    // the icon does not exist, so the first wait on it also covers a list that is still being
    // built.
    const auto iconPart = [&](std::string_view id) {
        const Ref<rml::Element> icon = journey.screen.find("1");
        return icon ? icon->GetElementById(std::string(id)) : Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> countdown = iconPart("buff_timer_container");
        return countdown && !countdown->IsClassSet("hide");
    }));
    const Ref<rml::Element> art = iconPart("square");
    ASSERT_TRUE(art);
    EXPECT_EQ(art->GetProperty("particle-effect-filename"), "emitter_gear_blaze.pex");
    EXPECT_TRUE(art->HasParticleEffect());
    // The countdown's exact text depends on the moment it is read, so the test asks only that it
    // is there and that it changes.
    const std::string before = iconPart("buff_timer")->GetInnerText();
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(journey.client.advanceUntil([&] { return iconPart("buff_timer")->GetInnerText() != before; }, 5))
        << "the countdown runs: " << before;
    journey.client.frames(3);
    shoot("gear_list_buff");
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));
    // The back press closed the gear list; the craft page that it was opened from is still there
    // and is closed here.
    popDocument();
    pushDocument("gear_details.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_2"); }));

    // Another buff takes the place of the first, for its own price.
    journey.screen.tap("buff_apply_2");
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->hasBuff() && item(1)->getBuff()->gear_buff_id() == 2; }));
    // 3 - 1 - 2 = 0: the second enchantment costs two, and the reagent spent on the first does not
    // come back.
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_blaze_reagent") == 0; }));
    // Replaced, not added: the item has one enchantment record, not two.
    EXPECT_EQ(item(1)->getEmpireCraftItemBuffs().size(), 1u);

    // Moves the server's clock past the enchantment's end. The item has to lose it and the open
    // page has to drop its line, both without a tap.
    journey.sandbox.advanceClock(7201);
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1)->hasBuff(); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("buff_active"); }));
}

/// Blaze goes on three weapons at most: on a fourth the page says so and asks the server nothing.
TEST_F(CraftingJourney, AnEnchantmentAtItsLimitIsNotOfferedToAnotherPieceForNothing) {
    // Four pieces of the same recipe and quality, so the fourth differs from the others in nothing
    // but coming last.
    for (int slot = 1; slot <= 4; ++slot)
        giveItem(slot, 4, 6);
    // One reagent for each of the four. The fourth can be paid for, so a refusal there can only
    // come from the limit.
    give("EmpireInventory", {{"3304", record({{"item_count", 4}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(4) && owned("pi_blaze_reagent") == 4; }));
    for (int slot = 1; slot <= 3; ++slot) {
        pushDocument("gear_details.rml", {{"slot_id", slot}});
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_1"); }));
        journey.screen.tap("buff_apply_1");
        ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->hasBuff(); })) << slot;
        popDocument();
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("gear_details.rml"); }));
    }
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_blaze_reagent") == 1; }));
    pushDocument("gear_details.rml", {{"slot_id", 4}});
    // The button is still shown on the fourth piece; it is the tap that brings up the notice.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_1"); }));
    journey.screen.tap("buff_apply_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "That enchantment is on as many pieces as it can be.");
    shoot("gear_buff_limit");
    // Half a second more, so that an enchantment or a charge arriving late would still be seen by
    // the two checks below.
    journey.client.advance(0.5);
    EXPECT_FALSE(item(4)->hasBuff());
    EXPECT_EQ(owned("pi_blaze_reagent"), 1) << "nothing was spent";
}

} // namespace
} // namespace veldrane
