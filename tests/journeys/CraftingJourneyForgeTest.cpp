/*
 * Plays through the forge and enchanting pages as a player would, with the real client talking to
 * a sandbox kingdom. A step usually seeds records through give, giveItem or giveStock, waits with
 * runUntil until the client's own models hold them, opens a page and taps its elements by id.
 * Results are then read twice, from the text on the screen and from models such as EmpireCraftItem
 * and SyncedCrafting. Answers arrive while the client runs, so a check that depends on the kingdom
 * has to wait for its condition, and values needed for comparison are read before the tap that
 * changes them. Within a test the steps build on each other: stock, coins and gear left by one
 * step are the starting point of the next.
 */
#include "framework/net/Net.h"
#include "support/CraftingJourney.h"

// Crafting from the pages: the forge's materials, improving and enchanting, the gear lists and gems.

namespace veldrane {
namespace {

TEST_F(CraftingJourney, FourMaterialsShowTheirChancesAndCostAndTheJobEndsIntoANewItem) {
    // Two iron of the third quality and two of the fourth make the storm blade.
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    // The seeded records reach the client a little later. Opening the page before they are there
    // could show it without the material cells that are tapped next.
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    // One tap moves one piece into the next free slot, so each id appears twice: four taps fill
    // the four slots with two irons of quality 3 and two of quality 4.
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");
    // The text of a container is that of its children joined without separators, hence the
    // run-together string. The three chances, 10, 60 and 30, add up to 100%.
    EXPECT_EQ(journey.screen.text("chances"), "Uncommon10%Rare60%Super rare30%");
    EXPECT_EQ(journey.screen.text("cost"), "500");
    // A few frames go by first so that the picture shows the page after the taps have taken
    // effect.
    journey.client.frames(3);
    shoot("crafting_craft");
    // A tap on the recipe's picture shows the gear that it makes, at the best quality that the materials can give.
    journey.screen.tap("result_image");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("item_details_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Storm blade");
    EXPECT_EQ(journey.screen.text("item_quality"), "Super rare");
    journey.client.frames(3);
    shoot("crafting_recipe_info");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_details_popup.rml"); }));
    // A tap on a filled slot gives its material back, and the recipe waits for a fourth again.
    journey.screen.tap("slot_4");
    // Checked without a wait: the page has to react to the emptied slot within the tap itself.
    EXPECT_FALSE(journey.screen.isVisible("recipe_panel"));
    EXPECT_TRUE(journey.screen.isVisible("pick_hint"));
    EXPECT_EQ(journey.screen.text("slot_4/name"), "");
    // Only the fourth slot was emptied and the other three kept their irons, so a single tap
    // completes the recipe again.
    journey.screen.tap("item_mat_iron4");
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");

    // Read directly before the craft, so that the difference further down is the price of this job
    // alone.
    const double before = coins();
    journey.screen.tap("craft_btn");
    const Ref<City> city = City::current();
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) != nullptr; }));
    // The slot has to be noted while the job runs. The job's record disappears once it is
    // finished, and the slot is what finds the new piece afterwards.
    const int slot = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    // The new balance may arrive in a later answer than the job, so the charge is awaited rather
    // than read at once. It must be exactly the 500 that the page showed.
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 500; })) << coins();
    // Both irons went into the job. The record is expected to stay with a count of zero, as it is
    // read here without a check for null.
    EXPECT_FALSE(EmpireCraftResource::Get(3)->item_count() > 0);
    EXPECT_TRUE(journey.screen.isVisible("job_panel"));

    // The page's buttons lead to the other forge pages, and back returns to the job.
    for (const auto& [button, page] : {std::pair{"equipment_btn", "crafting_equipment.rml"},
                                       {"combine_btn", "crafting_combine.rml"},
                                       {"forge_core_btn", "crafting_forge.rml"},
                                       {"potions_btn", "crafting_potions.rml"}}) {
        // Each round has to end with the page closed again, since the next button belongs to the
        // craft page underneath.
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(page); })) << button;
        journey.screen.pressBack();
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(page); })) << page;
    }

    // The job takes five minutes, so 301 seconds put the kingdom's clock one second past its end.
    journey.sandbox.advanceClock(301);
    // A piece counts as made only with a quality above zero; that the slot has an entry is not
    // enough.
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() > 0; }));
    EXPECT_EQ(item(slot)->getItemUid(), "storm_blade");
    // The quality is drawn when the job ends, so the test accepts a range: 2, 3 and 4 stand for
    // the three chances listed on the page.
    EXPECT_GE(item(slot)->quality(), 2);
    EXPECT_LE(item(slot)->quality(), 4);
    // The job's removal is awaited apart from the new piece, because the two changes need not
    // reach the client together.
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) == nullptr; }));
    // Looks through the waiting toasts by their untranslated title, which does not depend on
    // whether this one is already on the screen.
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "toasts_craft_complete_title";
    EXPECT_TRUE(toasted);
    // The toast leads to the gear, where the new blade lies; back returns to the forge.
    ASSERT_TRUE(journey.client.advanceUntil(
        [&] {
            // The element is looked up before its text is read, since no toast may be showing yet.
            // Comparing the title also passes over other toasts that are shown first.
            return journey.screen.find("toast_title") &&
                   journey.screen.text("toast_title") == localize("toasts_craft_complete_title");
        },
        30))
        << "no toast of the finished job";
    journey.screen.tap("toast_title");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); }));
    // Cells are numbered by their place in the list and not by the piece's slot, so the blade is
    // found as 1 whichever slot the job was given.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); })) << "the new blade";
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));

    // A job called off once the player confirms leaves no item, and the page offers crafting again.
    giveStock({{3, 2}, {4, 2}});
    // The first job used up all four irons, so the stock was given anew. The taps must again come
    // after it.
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("cancel_btn"); }));
    // Noted before the cancellation, which removes the job's record and the slot number with it.
    const int cancelled = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    journey.screen.tap("cancel_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "The materials are lost.");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) == nullptr; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("craft_panel"); }));
    EXPECT_FALSE(item(cancelled)) << "no item comes of it";
    // The tap on the cancel button only asks, and the confirmation sends. One request in the whole
    // log shows that the two taps did not each send their own.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/cancel_craft"), 1);

    // The finished blade was reported, by its name and the quality that it came out with; the job called off was not.
    closeAllNavDocuments();
    ASSERT_TRUE(
        openReport(journey.client, journey.screen, localize("craftreport_subject"), "crafting_email_report.rml"));
    EXPECT_EQ(journey.screen.text("from_label"), localize("craftreport_title"));
    EXPECT_EQ(journey.screen.text("item_name"), "Storm blade");
    // The quality was drawn at random, so the expected line is built from the piece that came out.
    // The variable slot still means the first job's, not the cancelled one's.
    const CraftItemQuality* quality = CraftItemQuality::Get(item(slot)->quality());
    ASSERT_TRUE(quality);
    EXPECT_EQ(journey.screen.text("item_quality"),
              localize("craftreport_quality", {{"quality", localize(quality->text("name"_k))}}));
    // Messages are numbered from 1, so the loop runs up to and including the count. A report for
    // the cancelled job would bring the sum to 2.
    int crafted = 0;
    for (int row = 1; row <= MailData::GetInstance().getMessageCount(); ++row)
        crafted += MailData::GetInstance().getMessageByIndex(row)->subject == "craftreport_subject" ? 1 : 0;
    EXPECT_EQ(crafted, 1);
    journey.client.frames(3);
    journey.screen.shoot("crafting_report");
}

TEST_F(CraftingJourney, TheForgesJobTakesSpeedUpsAndEndsWhenTheyCoverItsTime) {
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    journey.screen.tap("craft_btn");
    const Ref<City> city = City::current();
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) != nullptr; }));
    const int slot = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    // The end before any speed-up is the baseline for the checks below. A running job has an end,
    // so the optional is read directly.
    const double ends = *SyncedCrafting::Get(city->id())->ends();

    // The job offers its speed-ups beside Stop: the general ones, owned first.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    EXPECT_TRUE(journey.screen.isVisible("cancel_btn"));
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("top_title") == "Speed up forging"; }))
        << journey.screen.text("top_title");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_speedup_1m"); }));
    journey.client.frames(3);
    shoot("crafting_speedup");

    // A minute off leaves four to go; the kingdom refuses a speed-up of work that is not the forge's.
    const auto use = [&](int itemId) {
        std::optional<std::string> answer;
        // Sends the request directly instead of through the page, so that the kingdom's answer can
        // be compared: an empty string for success, the error's code for a refusal, and "no
        // answer" when neither callback ran. Both callbacks write to the local answer, which is
        // why the lambda waits before it returns.
        NetController::GetInstance().netRequest({.controller = "speedup_inventory",
                                                 .action = "use_speedup_item",
                                                 .params = {{"speedup_type", "Crafting"},
                                                            {"speedup_target", city->id()},
                                                            {"item_id", itemId},
                                                            {"amount", 1}},
                                                 .callback = [&](const Value&) { answer = ""; },
                                                 ._onError = [&](const NetError& error) { answer = error.error; },
                                                 ._noqueue = true,
                                                 ._silent = true});
        EXPECT_TRUE(journey.client.runUntil([&] { return answer.has_value(); }));
        return answer.value_or("no answer");
    };
    // Takes 60 seconds off. The wait below asks for at least 59, which leaves a second for
    // rounding in the job's end.
    EXPECT_EQ(use(101), "");
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedCrafting> job = SyncedCrafting::Get(city->id());
        return job && job->ends() && *job->ends() <= ends - 59;
    }));
    EXPECT_FALSE(item(slot) && item(slot)->quality() > 0) << "not finished yet";
    // Five more minutes cover the rest: the piece is made at once, with no wait for the forge's own time.
    EXPECT_EQ(use(102), "");
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() > 0; }));
    EXPECT_EQ(item(slot)->getItemUid(), "storm_blade");
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) == nullptr; }));
    // The same item that worked at first is now turned down, because no job is left. This has to
    // come after the wait for the job's removal.
    EXPECT_EQ(use(101), "craft_not_crafting");
}

// One blade is followed all the way: from quality 3 to 6, up its stars, to enchantment level 3,
// and at last as one of the five pieces whose set earns experience. Each part therefore needs the
// one before it.
TEST_F(CraftingJourney, ImprovingEnchantingAndSetExperienceChargeWhatThePagesShow) {
    // An enchanters hall at level 3 allows three steps at once and enchanting up to level 9.
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    // A reduction of 0.2 makes the three enchanting steps cost 80, 160 and 240 instead of 100, 200
    // and 300.
    give("empirebonus", {{std::to_string(user), record({{"enchant_essence_cost_reduction_perm", 0.2}})}});
    // The arguments are the slot, the piece and its quality: piece 4, the storm blade, goes into
    // slot 1 at quality 3.
    giveItem(1, 4, 3);
    give("CityResource", {{"1.5", record({{"amount", 50'000.0 * 3600}})}});
    // The hall's level reaches the client as a city bonus of the same value. The page works out
    // its steps and costs from it, so both the bonus and the blade must be there before it opens.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return item(1) && City::current()->getCityBonus("vip_instant_fusion_level") == 3; }));

    pushDocument("improve_gear.rml", {{"slot_id", 1}});
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 3");
    EXPECT_EQ(journey.screen.text("costs"), "Silver12,000") << "3,000, 4,000 and 5,000 for the three qualities";
    shoot("improve_gear");
    const double before = coins();
    journey.screen.tap("improve_btn");
    // Three steps from quality 3 end at 6, and one tap pays for all of them: 3,000 + 4,000 + 5,000
    // = 12,000.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->quality() == 6; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 12'000; })) << before - coins();
    // At its last quality the blade climbs by stars, each listed with what it gives.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("star_levels_panel"); }));
    EXPECT_TRUE(journey.screen.find("star_level_3"));
    // There are just three stars, so a fourth row would be one that the blade can never reach.
    EXPECT_FALSE(journey.screen.find("star_level_4"));
    EXPECT_FALSE(journey.screen.hasClass("star_level_1", "reached"));
    EXPECT_NE(journey.screen.text("star_level_1").find("Troop attack"), std::string::npos)
        << journey.screen.text("star_level_1");
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->getStarLevel() >= 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("star_level_1", "reached"); }));
    // No second tap is needed: the hall allows three steps at once, which covers all three stars,
    // and the page goes straight to its finished state.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("maxed_out_container"); }));
    const std::string stats = journey.screen.text("benefits");
    EXPECT_NE(stats.find("+11.25%"), std::string::npos) << stats;
    EXPECT_EQ(stats.find("9%"), std::string::npos) << "nothing further to gain at the last star: " << stats;
    journey.client.frames(3);
    shoot("improve_gear_stars");
    popDocument();

    give("EmpireInventory", {{"3301", record({{"item_count", 1000}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_enchanters_essence") == 1000; }));
    pushDocument("enchant_gear.rml", {{"slot_id", 1}});
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("costs"), "Enchanters' essence480") << "80 + 160 + 240 after a fifth off";
    // The blade starts without an enchantment, so three steps lead to level 3, and the page
    // already shows the name for that level.
    EXPECT_EQ(journey.screen.text("next_name"), "Becomes Storm blade +3")
        << "the name at the level that the three steps reach";
    journey.screen.tap("enchant_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->getEnchantmentLevel() == 3; }));
    // 1,000 essence less the 480 shown on the page leaves 520.
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_enchanters_essence") == 520; }));
    EXPECT_GT(item(1)->getResolvedStats().at("troop_attack"), 0.09) << "the enchantment's stats count";
    popDocument();

    // From the hall's own page, whose third level opens enchanting: the gear that takes enchantments, and the
    // reagents, each of which leads to what sells more of it.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    // The move to the hall takes half a second, so one second lets it finish before the hall is
    // tapped.
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("open_enchant_application_item_inventory"))
            return true;
        // This condition acts as well as tests: it taps the hall again until its page shows. The
        // tap is held back outside the city, under a popup or once the page is open, where it
        // would land on something else.
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    EXPECT_FALSE(journey.screen.isVisible("enchant_gear_lock_text"));
    journey.screen.tap("enchant_gear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); })) << "the enchanted piece";
    popDocument();
    journey.screen.tap("open_enchant_application_item_inventory");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.visibleWithClass("row").empty(); }));
    shoot("enchanters_hall_reagents");
    // The rows carry a class and no known id, so the first visible one is taken. Its button offers
    // to get more, and the button's disappearance below shows that the tap led on.
    journey.screen.tap(journey.screen.visibleWithClass("row").front());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gold_btn"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), localize("singleitempopup_getmore_btn"));
    journey.screen.tap("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("gold_btn"); }));
    journey.client.frames(3);
    shoot("enchanters_hall_reagent_sale");
    closeAllNavDocuments();

    // The whole set at the legendary quality, then experience up to the first level's gate.
    giveItem(2, 1, 6);
    // Adds pieces 1, 2, 3 and 5 in slots 2 to 5. With the improved blade, piece 4 in slot 1, all
    // five pieces are at quality 6.
    giveItem(3, 2, 6);
    giveItem(4, 3, 6);
    giveItem(5, 5, 6);
    give("EmpireInventory", {{"3303", record({{"item_count", 2}})}});
    const CraftSet& storm = *CraftSet::GetByUID("set_storm");
    // Waits for both the experience items and the set's entry in the inventory, since the set page
    // opened next relies on the two of them.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return owned("pi_set_gear_xp_100") == 2 && CraftSet::GetCraftSetsInInventory().contains(storm.id()); }));
    // The set page's experience button opens the store of refinement items, where the first one is used.
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_set_gear_xp_100"); }));
    EXPECT_NE(journey.screen.text("top_title").find(localize("set_gear_refinement_title")), std::string::npos)
        << journey.screen.text("top_title");
    shoot("set_refinement_store");
    // A refinement that the server fails keeps the item and lets the button be tapped again.
    journey.sandbox.fail({.match = "inventory/use_set_gear_xp_item_v2", .count = 1});
    journey.screen.tap("use_btn_pi_set_gear_xp_100");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_set_gear_xp_100"), 2);
    journey.screen.tap("use_btn_pi_set_gear_xp_100");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_set_gear_xp_100") == 1; }));
    closeAllNavDocuments();
    // The single item used so far is enough to bring the set to its first gate, which needs a seal
    // instead of more experience.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->state == SetGearLevelManager::STATE_ITEM_GATED;
    }));
    ItemUse::requestUse(FavorItem::GetByUID("pi_set_gear_xp_100")->id(), false, {.context = {{"owner_obj", &storm}}});
    // Nothing is expected to change, so there is no condition to wait for. The frames give a
    // wrongly accepted use the time to show up in the count.
    journey.client.frames(3);
    EXPECT_EQ(owned("pi_set_gear_xp_100"), 1) << "the gate holds the experience back";

    give("EmpireInventory", {{"3302", record({{"item_count", 1}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_storm_seal") == 1; }));
    SetGearLevelManager::XpButtonClicked(storm);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Use 1 Storm seal to open the next level.");
    journey.screen.tap("accept");
    // Opening the gate raises the set to level 1 and spends the seal, which leaves none for the
    // gate that follows.
    ASSERT_TRUE(journey.client.runUntil([&] { return SetGearLevelManager::GetFormattedData(storm)->curr_level == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_storm_seal") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_single_item_popup.rml"); }))
        << "the gate's popup closes once used";

    // At the next gate without the seals it asks for, the set page's button leads from the gate to the gold store.
    give("EmpireSetGearExp", {{std::to_string(storm.id()), record({{"current_level", 1}, {"total_xp", 400}})}});
    // Waits for the 400 experience as well as the state, so that the wait ends on the new record
    // and not on what the client held before.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->curr_xp == 400 && data->state == SetGearLevelManager::STATE_ITEM_GATED;
    }));
    closeAllNavDocuments();
    Popup::CloseAll();
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("description"), "Use 1 Storm seal to open the next level.");
    // With no seal left, the same popup has a button to the store.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gold_btn"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), localize("store_btn"));
    journey.screen.tap("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    // Goes back only while the gold store is the active scene, with half a second each time for
    // the scene to change. The limit of four presses keeps the loop from running on if it never
    // does.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    closeAllNavDocuments();

    // A set refined to its last level says so, where the button would offer more.
    give("EmpireSetGearExp", {{std::to_string(storm.id()), record({{"current_level", 10}, {"total_xp", 10000}})}});
    // Level 10 is the set's last, and the client has to know this before the button is tapped, as
    // the state decides what the button opens.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->state == SetGearLevelManager::STATE_MAXED;
    }));
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("description") == "This set is fully refined.";
    })) << testing::PrintToString(journey.screen.documents());
    shoot("set_refinement_maxed");
    EXPECT_FALSE(journey.screen.isOpen("favor_tableview_popup.rml")) << "no refinement store";
}

TEST_F(CraftingJourney, TheEquipmentListShowsTheGearByGroup) {
    giveItem(1, 1, 6);
    giveItem(2, 4, 2);
    giveItem(3, 6, 5);
    ASSERT_TRUE(journey.client.runUntil([] { return item(3) != nullptr; }));
    pushDocument("crafting_equipment.rml", Value::map());
    // Three pieces fill the places 1 to 3, so the last cell shows that the list is complete.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("3")); }));
    journey.client.frames(3);
    shoot("crafting_equipment");
    EXPECT_EQ(journey.screen.text("item_count"), "3 pieces");
    journey.screen.tap("1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_FALSE(journey.screen.text("item_name").empty());
    EXPECT_EQ(journey.screen.text("item_desc"), "A helm forged in the storm.");
    EXPECT_FALSE(journey.screen.isVisible("item_breaks")) << "a storm helm lasts";
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("gear_details.rml"); }));
    // The relic axe breaks in two hours: its page says how long it has left by the client's reckoning of the kingdom's
    // time. That reckoning drifts either way between answers in a test, which runs the client's clock ahead in its
    // steps of frames and lets it stand while it talks to the sandbox, and each answer sets it back within the round
    // trip after the kingdom's stamp. So the kingdom's time stands from here on, and once an answer has come the client
    // reckons no earlier than the stamp: the page reads two hours or a little less, never more.
    const double stamped = journey.sandbox.holdClock();
    // Asks for the time only to get an answer with the held stamp. Settling waits for that answer,
    // so the client has its time set before the axe gets its end.
    Net::ping("time");
    ASSERT_TRUE(journey.client.settle());
    // The change carries this one field and is merged into the piece: the axe's name and
    // description are still expected below. 7,200 seconds are the two hours that the page counts
    // down.
    give("craftitem", {{"3", record({{"self_destruct_ts", stamped + 7200}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(3)->number("self_destruct_ts"_k) > 0; }));
    // The axe lies in slot 3 but is second in the list, because cells are numbered by place.
    // Behind cell 1 was the helm.
    journey.screen.tap("2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Relic axe");
    EXPECT_EQ(journey.screen.text("item_desc"), "An axe that breaks in time.");
    ASSERT_TRUE(journey.screen.isVisible("item_breaks"));
    // Accepts 02:00:00 and anything down to 01:59:00, so up to a minute may pass before the page
    // is read, but a longer time left than two hours fails.
    EXPECT_TRUE(
        std::regex_match(journey.screen.text("item_breaks"), std::regex("Breaks in (02:00:00|01:59:[0-5][0-9])")))
        << journey.screen.text("item_breaks");
    journey.client.frames(3);
    shoot("gear_details_breaks");
    // Lets the kingdom's time run again, as it was held only for the countdown.
    journey.sandbox.holdClock(false);
}

/// The hall's improve and engineer rows each open the gear list with only the pieces that take that upgrade.
TEST_F(CraftingJourney, TheHallsImproveAndEngineerRowsListOnlyTheGearThatTakesThem) {
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    giveItem(1, 4, 3);
    giveItem(2, 1, 6);
    giveItem(3, 6, 5);
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(2) && item(3); }));
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getBuildingAtSlot(kHallSlot) != nullptr; }));
    // The expected numbers come from the pieces' own rules, and the checks below fix their bounds
    // so that they mean something.
    const auto taking = [](auto&& takes) {
        return static_cast<double>(std::ranges::count_if(EmpireCraftItem::GetAll(), takes));
    };
    const double improvable = taking([](const Ref<EmpireCraftItem>& gear) { return gear->canImprove(); });
    const double engineerable = taking([](const Ref<EmpireCraftItem>& gear) { return gear->canEngineer(); });
    ASSERT_GT(improvable, 0);
    // Three pieces were given. If all of them could be improved, a list that filters nothing would
    // show the right number too.
    ASSERT_LT(improvable, 3) << "a piece that takes no improvement";
    ASSERT_EQ(engineerable, 1) << "only the legendary helm takes engineering";
    ASSERT_TRUE(journey.client.settle());
    // The loop below taps the hall only while no popup is open, so one left over would keep it
    // from ever starting.
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("improve_gear_quality"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    // A single piece reads "1 piece".
    for (const auto& [row, count] : {std::pair{"improve_gear_quality", improvable}, {"engineer_gear", engineerable}}) {
        journey.screen.tap(row);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); })) << row;
        EXPECT_TRUE(journey.client.runUntil([&, count = count] {
            return journey.screen.text("item_count") ==
                   localize(count == 1 ? "crafting_item_count_one" : "crafting_item_count", {{"count", count}});
        })) << row
            << ": " << journey.screen.text("item_count");
        // Compared with the plain words as well, because the check above would accept whatever
        // text the key gives.
        if (count == 1)
            EXPECT_EQ(journey.screen.text("item_count"), "1 piece");
        shoot(std::string("hall_list_") + row);
        // Leaves the list so that the hall's page, which has the next row, is on top again.
        popDocument();
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));
    }
}

/// In the hero's weapon list, a blade with a gem offers its gems: the button shows the gems it holds.
TEST_F(CraftingJourney, TheWeaponListShowsTheGemsOfAGemmedBlade) {
    // A gem is a field of the piece's record, named after its socket: gem1 holds gem 206, the
    // ruby, in the first one.
    Value blade = craftedPiece(1, 4, 6);
    blade.set("gem1", 206);
    give("craftitem", {{"1", record(blade)}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && !item(1)->gems().empty(); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_more");
    journey.screen.tap("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    journey.screen.tap("slot_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gems_btn"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("gems_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_gem_viewer_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_remove_1"); }))
        << "the ruby in the first slot";
    journey.client.frames(3);
    shoot("hero_weapon_gems");
}

TEST_F(CraftingJourney, GemsGoIntoTheOpenSlotsFormTheirSetAndComeOutAgain) {
    // A legendary blade, an open fourth slot, and two legendary rubies and sapphires: the twin-fire gem set.
    giveItem(1, 4, 6);
    give("empirebonus", {{std::to_string(user), record({{"fourthgem_normal_weapon", 1}})}});
    giveStock({{206, 2}, {216, 2}});
    // The fourth socket opens through the bonus given above. Until the client knows of it, the
    // last placement would have no socket to go into.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(1)->isGemSlotUnlocked(4); }));
    // Taken while the blade has no gems, so that the later difference is due to them alone.
    const double attackBefore = item(1)->getResolvedStats()["troop_attack"];

    pushDocument("gear_details.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gems_btn"); }))
        << "a piece without gems still opens its slots";
    journey.screen.tap("gems_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_socket_1"); }));
    // Pairs of socket and gem: 206 is the ruby and 216 the sapphire. Two of each are used, which
    // is exactly the stock, so both counts end at zero.
    const std::pair<int, int> placements[] = {{1, 206}, {2, 206}, {3, 216}, {4, 216}};
    for (const auto& [slot, gem] : placements) {
        journey.screen.tap("gem_socket_" + std::to_string(slot));
        ASSERT_TRUE(
            journey.client.runUntil([&] { return journey.screen.isVisible("gem_choice_" + std::to_string(gem)); }));
        journey.screen.tap("gem_choice_" + std::to_string(gem));
        // Each gem has to be on the blade before the next socket is tapped. The socket's entry is
        // checked first for being there, then for null, and only then for its gem.
        ASSERT_TRUE(journey.client.runUntil([&, slot = slot, gem = gem] {
            const auto& gems = item(1)->gems();
            return gems.contains(slot) && gems.at(slot) && gems.at(slot)->id() == gem;
        })) << "slot "
            << slot;
    }
    EXPECT_EQ(stock(206), 0);
    EXPECT_EQ(stock(216), 0);
    // Looks at all four sockets once more at the end, since a later placement could have replaced
    // the gems set before it.
    for (const auto& [slot, gem] : placements)
        EXPECT_TRUE(item(1)->gems().contains(slot) && item(1)->gems().at(slot)) << "each delta keeps slot " << slot;
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_set"); }));
    EXPECT_TRUE(item(1)->hasGemSetBonuses());
    // The set gives 0.02 and each ruby 0.012, so 0.044 in all; the sapphires add nothing to this
    // stat. The small tolerance is for floating-point rounding.
    EXPECT_NEAR(item(1)->getResolvedStats()["troop_attack"] - attackBefore, 0.02 + 2 * 0.012, 1e-9)
        << "the set's bonus and both rubies";
    journey.client.frames(3);
    shoot("gem_sockets");

    journey.screen.tap("gem_remove_1");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(206) == 1; }));
    // The set needs all four gems, so taking out one ruby ends its bonus although three gems stay
    // in.
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1)->hasGemSetBonuses(); }));
    EXPECT_TRUE(journey.screen.isVisible("gem_socket_1"));
    EXPECT_FALSE(journey.screen.isVisible("gem_set"));
    Popup::Close("hero_equipment_gem_viewer_popup.rml");

    // The piece's own page leads to each upgrade that it takes and to its set, and melts it down into essence.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    for (const auto& [button, page] : {std::pair("improve_btn", "improve_gear.rml"),
                                       {"enchant_btn", "enchant_gear.rml"},
                                       {"set_btn", "setbonus_setdetails_popup.rml"}}) {
        // Waits for the button in each round, because the piece's page has to come back after the
        // page above it was closed.
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(button); })) << button;
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(page); })) << page;
        popDocument();
    }
    const double essence = owned("pi_enchanters_essence");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("disenchant_btn"); }));
    journey.screen.tap("disenchant_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    // The question must name the piece that will be lost. The name is read before the
    // confirmation, as the piece may be gone after it.
    EXPECT_NE(journey.screen.text("description").find(item(1)->getName()), std::string::npos)
        << journey.screen.text("description");
    journey.screen.tap("ok");
    // A melted piece may vanish from the client or remain as an entry with a quality below zero,
    // and both count as gone.
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1) || item(1)->quality() < 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_enchanters_essence") > essence; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("gear_details.rml"); }))
        << "the page of a piece that is gone closes";
}

} // namespace
} // namespace veldrane
