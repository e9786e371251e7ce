/*
 * Plays whole journeys through the game's crafting screens: a real client is driven by taps
 * against a sandbox that stands in for the server, and the outcome is checked on the screen, in
 * the client's models and in the sandbox's list of requests. A test usually writes records into
 * the sandbox, waits until the client has them, opens a page, taps, and then polls until the
 * change comes back. The order matters, since records reach the client some time after they are
 * written: a page opened or an expectation read too early sees the old state. Amounts of coins and
 * items are read just before the tap that spends them, so that the charge is measured alone. Tests
 * do not share a fixture object, but the steps inside one test build on each other's records,
 * clock and open documents.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityActivePotion.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/Records.h"
#include "support/WorldTaps.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace veldrane {
namespace {

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    // The variable is read on each call. When it is unset, getenv gives null and nothing is
    // written, so the calls can stay in the tests for ordinary runs. The name goes in without an
    // ending: a folder "out" and the name "gem_sockets" give "out/gem_sockets.png".
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// Where the hall that these journeys give the player stands.
constexpr int kHallSlot = 12;
/// The plot of the city's alchemy lab.
constexpr int kAlchemyLabSlot = 93;

/// The art of the alchemy lab in the city, once the city draws the lab on its plot.
Ref<scenegraph::CompositeSprite> labArt() {
    // Each stage can still be absent while the city loads: the scene, the plot's drawn slot, and
    // the lab on it, since the plot may show another resource. Any of these gives null instead of
    // a failure, which lets a test poll this function until the art is there.
    const Ref<CityScene> city = CityScene::GetInstance();
    const Ref<RenderBuilding> lab = city ? city->getRenderSlotById(kAlchemyLabSlot) : nullptr;
    const Ref<CompositeBuildingView> view =
        lab && lab->getResource() == "bld_alchemy_lab.xml" ? lab->getView().as<CompositeBuildingView>() : nullptr;
    return view ? view->getComposite() : nullptr;
}

// False has two meanings here: the state is off, or the lab is not drawn yet. A check that the lab
// is dark therefore proves something only after labArt() has been seen to return the art, as the
// potion test does first.
bool labShows(std::string_view state) {
    const Ref<scenegraph::CompositeSprite> art = labArt();
    return art && art->isStateOn(state);
}

// The balance as the client sees it, which follows a write to the sandbox or a purchase with a
// delay. The tests set it through the CityResource record "1.5", whose amount is the number of
// coins times 3600: 200 coins are stored as 720,000.
double coins() {
    return Currency::GetByUID("cur_coin")->getCount();
}

// Looks the item up by its text uid, while the tests hand items out under numeric keys of
// EmpireInventory: key 3301 fills "pi_enchanters_essence", for example. A wait on this count after
// a give() also shows that the two name the same item.
double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

// Returns its argument as it came. Its use lies in the parameter type: a braced list of fields
// becomes one Value here, before it is nested in the list of records around it, so the nesting of
// braces is not left to overload resolution.
Value record(const Value& fields) {
    return fields;
}

// GoogleTest builds a new fixture for each test, so the journey, its sandbox and the user id start
// afresh and nothing that one test gives or spends is seen by the next. The helpers here come in
// two kinds: give() and giveItem() return at once, while giveStock() also waits for the client.
class CraftingJourney : public testing::Test {
protected:
    // The game has to be reached before the user is read, since the current user comes from the
    // running client. A fatal failure in SetUp keeps GoogleTest from running the test body, so the
    // tests can rely on a loaded game and a valid id.
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        user = static_cast<std::int64_t>(User::current()->id());
    }

    /// Gives the player records of one class, as the server would have made them.
    void give(std::string_view classKey, const Value& records) {
        // Writes to the sandbox under the player's id and does not wait, so a caller follows it
        // with runUntil on whatever it needs. Tests count on unnamed records and fields staying as
        // they were: one adds a break time to a finished axe with a record of that single field
        // and still expects the axe's name.
        journey.sandbox.setRecords(user, {{classKey, records}});
    }

    /// A finished piece of a storm recipe in that slot.
    void giveItem(int slot, int recipe, int quality) {
        // The record's key is the slot as text, the same key that item() looks up. Giving a slot a
        // second time puts the new piece in place of the old: the storm set test lowers its third
        // piece from quality 4 to 3 this way.
        give("craftitem", {{std::to_string(slot), record(craftedPiece(slot, recipe, quality))}});
    }

    // Gives null while the client holds no record for the slot, so tests wait for the piece before
    // they read through the result. The piece is looked up afresh on each call, which lets a
    // polling lambda see an update.
    static Ref<EmpireCraftItem> item(int slot) { return EmpireCraftItem::Get(std::to_string(slot)); }

    // A craftable without a record counts as zero, so "spent" reads the same whether the record is
    // gone or its count fell to nothing. The other side of this is that a zero proves nothing
    // about whether the craftable ever arrived; a test has to see the stock first.
    static double stock(int id) {
        const Ref<EmpireCraftResource> held = EmpireCraftResource::Get(id);
        return held ? held->item_count() : 0;
    }

    /// Owned craftables by definition id, as the server keeps them.
    void giveStock(std::initializer_list<std::pair<int, int>> counts) {
        // The list must hold at least one pair, because its last pair is what the wait below looks
        // for. Each record carries its id twice, as its key and as item_id.
        Value records = Value::map();
        for (const auto& [id, count] : counts)
            records.set(std::to_string(id), record({{"item_id", id}, {"item_count", count}}));
        // The whole list goes out in one write, and the wait looks at the last pair alone, taking
        // the others to have come with it. For {{201, 8}, {101, 4}, {19, 5}} it waits until
        // stock(19) is 5.
        give("EmpireCraftResource", records);
        const int last = std::prev(counts.end())->first;
        const int lastCount = std::prev(counts.end())->second;
        // A fatal assertion leaves just the function that it stands in, so a failure here is
        // recorded but the calling test runs on to its next step. If the last stock already has
        // the wanted count, the wait ends at once.
        ASSERT_TRUE(journey.client.runUntil([&] { return stock(last) == lastCount; }));
    }

    // Holds the client that is stepped, the screen that is tapped and read, and the sandbox that
    // answers requests and keeps the saved records.
    Journey journey;
    // Zero until SetUp has read it from the client. It names the player in setRecords and
    // savedPlayer, and its text form is the key of the player's empirebonus record.
    std::int64_t user = 0;
};

// Follows one job from the materials to the mailed report, then starts a second one and calls it
// off. The slot number read from the first job is used down to the end, and the report count at
// the end covers both jobs, so the two halves cannot be split without giving each its own setup.
TEST_F(CraftingJourney, FourMaterialsShowTheirChancesAndCostAndTheJobEndsIntoANewItem) {
    // Two iron of the third quality and two of the fourth make the storm blade.
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    // Both materials were written in one call, so the arrival of the fourth stands for both. The
    // page is opened after this, so that its cells can be built from the stock.
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    // The cells appear some frames after the page is pushed. A tap before that would find nothing
    // to hit, hence the wait for one of them.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    // Four materials in place are what brings up the recipe: its name, chances and cost are read
    // from the panel that shows once the fourth is tapped.
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");
    // The text of the row's elements comes back run together without spaces, so names and numbers
    // touch. The three chances add up to 100, and they set the range of qualities that the
    // finished piece is held to further down.
    EXPECT_EQ(journey.screen.text("chances"), "Uncommon10%Rare60%Super rare30%");
    EXPECT_EQ(journey.screen.text("cost"), "500");
    journey.client.frames(3);
    shoot("crafting_craft");
    // A tap on the recipe's picture shows the gear that it makes, at the best quality that the materials can give.
    journey.screen.tap("result_image");
    // Documents open and close over frames rather than inside the tap, so both directions are
    // polled. The wait for the popup to be gone, a few lines down, keeps the next tap from landing
    // on it instead of on the page.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("item_details_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Storm blade");
    EXPECT_EQ(journey.screen.text("item_quality"), "Super rare");
    journey.client.frames(3);
    shoot("crafting_recipe_info");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_details_popup.rml"); }));
    // A tap on a filled slot gives its material back, and the recipe waits for a fourth again.
    journey.screen.tap("slot_4");
    // With three materials left no recipe is complete, so the panel gives way to the hint. Tapping
    // the same material again must bring the same recipe back, and the job below is started from
    // that refilled state.
    EXPECT_FALSE(journey.screen.isVisible("recipe_panel"));
    EXPECT_TRUE(journey.screen.isVisible("pick_hint"));
    EXPECT_EQ(journey.screen.text("slot_4/name"), "");
    journey.screen.tap("item_mat_iron4");
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");

    // Taken after the materials are in place and before the craft tap, so the later comparison
    // with before - 500 measures the craft's price and nothing else.
    const double before = coins();
    journey.screen.tap("craft_btn");
    const Ref<City> city = City::current();
    // The running job is kept under the city's id, and its presence is the sign that the server
    // has taken the craft. When the job ends or is called off the record goes away again, which
    // the test uses twice below.
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) != nullptr; }));
    // The job names the inventory slot that its piece will land in. It is read now because the
    // job's record is gone by the time the piece is looked for.
    const int slot = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    // The new balance may reach the client later than the job does, so it gets a wait of its own
    // rather than a plain comparison.
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 500; })) << coins();
    EXPECT_FALSE(EmpireCraftResource::Get(3)->item_count() > 0);
    EXPECT_TRUE(journey.screen.isVisible("job_panel"));

    // The page's buttons lead to the other forge pages, and back returns to the job.
    for (const auto& [button, page] : {std::pair{"equipment_btn", "crafting_equipment.rml"},
                                       {"combine_btn", "crafting_combine.rml"},
                                       {"forge_core_btn", "crafting_forge.rml"},
                                       {"potions_btn", "crafting_potions.rml"}}) {
        // Each button sits on the craft page, so the page opened before has to be closed before
        // the next button can be tapped. The message names the button or page of the pair that
        // failed, which the line alone would not tell.
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(page); })) << button;
        journey.screen.pressBack();
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(page); })) << page;
    }

    // The sandbox's clock is moved past the end of the job instead of waiting it out. The client
    // then learns of the result by itself, and the test does nothing more to collect the piece.
    journey.sandbox.advanceClock(301);
    // The wait asks for a quality above zero and not just for a record in the slot, since a record
    // by itself need not be a finished piece; the gem test below takes a negative quality to mean
    // a piece that is gone.
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() > 0; }));
    EXPECT_EQ(item(slot)->getItemUid(), "storm_blade");
    // The quality is drawn, so a range is checked and not one value: 2 to 4 stand for the three
    // qualities whose chances the page listed.
    EXPECT_GE(item(slot)->quality(), 2);
    EXPECT_LE(item(slot)->quality(), 4);
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) == nullptr; }));
    // Toasts are matched by their unlocalized title, so the wording does not matter, and the
    // result is gathered over the whole list because other toasts may be waiting in it.
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "toasts_craft_complete_title";
    EXPECT_TRUE(toasted);
    // The toast leads to the gear, where the new blade lies; back returns to the forge.
    ASSERT_TRUE(journey.client.advanceUntil(
        [&] {
            // The title is looked for before it is read, as the toast element may not be there
            // yet. Another toast can be on show first, so the wait is for this title and not for a
            // toast as such, with a limit of 30.
            return journey.screen.find("toast_title") &&
                   journey.screen.text("toast_title") == localize("toasts_craft_complete_title");
        },
        30))
        << "no toast of the finished job";
    journey.screen.tap("toast_title");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); }));
    // The list gives its cells numbers as ids, and the new blade is the first one. Back then
    // closes the gear page, which is the state the second job starts from.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); })) << "the new blade";
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));

    // A job called off once the player confirms leaves no item, and the page offers crafting again.
    giveStock({{3, 2}, {4, 2}});
    // The first job used up the materials, so the stock was filled again just before. The same
    // four taps now start a job that is meant to be cancelled.
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("cancel_btn"); }));
    // Read before the cancel for the same reason as the first slot: afterwards there is no job
    // left to ask. It is what lets the test show that this slot stays empty.
    const int cancelled = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    journey.screen.tap("cancel_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "The materials are lost.");
    journey.screen.tap("ok");
    // The order of the checks counts here. The job has to be gone before the slot is looked at, or
    // an empty slot could mean merely that the job was still running.
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) == nullptr; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("craft_panel"); }));
    EXPECT_FALSE(item(cancelled)) << "no item comes of it";
    // Exactly one request: opening the confirmation is not itself a cancel, and the confirming tap
    // sends a single one.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/cancel_craft"), 1);

    // The finished blade was reported, by its name and the quality that it came out with; the job called off was not.
    closeAllNavDocuments();
    // The report is found in the mail by its localized subject, after the open documents have been
    // closed so that the search starts from the plain game screen.
    ASSERT_TRUE(
        openReport(journey.client, journey.screen, localize("craftreport_subject"), "crafting_email_report.rml"));
    EXPECT_EQ(journey.screen.text("from_label"), localize("craftreport_title"));
    EXPECT_EQ(journey.screen.text("item_name"), "Storm blade");
    // The quality was drawn at random, so the expected line is built from the blade's own quality
    // through the same texts that the report uses.
    const CraftItemQuality* quality = CraftItemQuality::Get(item(slot)->quality());
    ASSERT_TRUE(quality);
    EXPECT_EQ(journey.screen.text("item_quality"),
              localize("craftreport_quality", {{"quality", localize(quality->text("name"_k))}}));
    int crafted = 0;
    // Messages are numbered from 1 up to and including the count. The sum counts those with the
    // craft subject, and a total of 1 shows two things together: the finished job was reported
    // once and the cancelled one not at all.
    for (int row = 1; row <= MailData::GetInstance().getMessageCount(); ++row)
        crafted += MailData::GetInstance().getMessageByIndex(row)->subject == "craftreport_subject" ? 1 : 0;
    EXPECT_EQ(crafted, 1);
    journey.client.frames(3);
    journey.screen.shoot("crafting_report");
}

// One blade passes through the whole test: improved from quality 3 to 6, raised by stars,
// enchanted, and then counted as the fifth piece of its set. The parts on the set rely on that
// blade lying in slot 1 at the last quality, so a change near the top can break checks far below.
TEST_F(CraftingJourney, ImprovingEnchantingAndSetExperienceChargeWhatThePagesShow) {
    // An enchanters hall at level 3 allows three steps at once and enchanting up to level 9.
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    // A fifth comes off the cost of enchanting. The three steps below cost 80, 160 and 240, which
    // are 100, 200 and 300 before the reduction: 600 times 0.8 is the 480 that the page must show.
    give("empirebonus", {{std::to_string(user), record({{"enchant_essence_cost_reduction_perm", 0.2}})}});
    giveItem(1, 4, 3);
    give("CityResource", {{"1.5", record({{"amount", 50'000.0 * 3600}})}});
    // The pages take their number of steps from the hall, so the wait is not for the blade alone
    // but also for the bonus of 3 that the hall's third level brings. Without it the improve page
    // could open with fewer steps.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return item(1) && City::current()->getCityBonus("vip_instant_fusion_level") == 3; }));

    pushDocument("improve_gear.rml", {{"slot_id", 1}});
    // The texts are compared directly after this, without a poll, so the page gets a few frames to
    // fill them in first.
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 3");
    // The blade has quality 3 and three steps are allowed, so it goes to 6 in one tap. The cost is
    // the sum of the steps, 3,000 + 4,000 + 5,000, and the currency's name runs straight into the
    // number.
    EXPECT_EQ(journey.screen.text("costs"), "Silver12,000") << "3,000, 4,000 and 5,000 for the three qualities";
    shoot("improve_gear");
    const double before = coins();
    journey.screen.tap("improve_btn");
    // All three steps come from the single tap: 3 to 6. The balance is checked separately against
    // the same 12,000, so the amount shown and the amount taken must agree.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->quality() == 6; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 12'000; })) << before - coins();
    // At its last quality the blade climbs by stars, each listed with what it gives.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("star_levels_panel"); }));
    EXPECT_TRUE(journey.screen.find("star_level_3"));
    EXPECT_FALSE(journey.screen.find("star_level_4"));
    // Before the tap no star is marked as reached, which gives the later check for the same class
    // its meaning.
    EXPECT_FALSE(journey.screen.hasClass("star_level_1", "reached"));
    EXPECT_NE(journey.screen.text("star_level_1").find("Troop attack"), std::string::npos)
        << journey.screen.text("star_level_1");
    journey.screen.tap("improve_btn");
    // One tap takes as many stars as the steps allow, here the three that there are, which is why
    // the page can go straight from no star to maxed out. The condition is "at least one" so that
    // it holds whether the stars arrive together or not.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->getStarLevel() >= 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("star_level_1", "reached"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("maxed_out_container"); }));
    const std::string stats = journey.screen.text("benefits");
    // The two searches work as a pair: the final value has to be there and the text 9% must not
    // be. The value 11.25% does not contain "9%", so the second search cannot trip over the first.
    EXPECT_NE(stats.find("+11.25%"), std::string::npos) << stats;
    EXPECT_EQ(stats.find("9%"), std::string::npos) << "nothing further to gain at the last star: " << stats;
    journey.client.frames(3);
    shoot("improve_gear_stars");
    popDocument();

    give("EmpireInventory", {{"3301", record({{"item_count", 1000}})}});
    // The page was closed before the essence was given, and the next one opens after it has
    // arrived, so the enchant page starts with enough to pay.
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_enchanters_essence") == 1000; }));
    pushDocument("enchant_gear.rml", {{"slot_id", 1}});
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("costs"), "Enchanters' essence480") << "80 + 160 + 240 after a fifth off";
    EXPECT_EQ(journey.screen.text("next_name"), "Becomes Storm blade +3")
        << "the name at the level that the three steps reach";
    journey.screen.tap("enchant_btn");
    // The level reached, the name announced above and the charge all describe the same three
    // steps. Of the 1,000 essences given, 480 go and 520 stay.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->getEnchantmentLevel() == 3; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_enchanters_essence") == 520; }));
    EXPECT_GT(item(1)->getResolvedStats().at("troop_attack"), 0.09) << "the enchantment's stats count";
    popDocument();

    // From the hall's own page, whose third level opens enchanting: the gear that takes enchantments, and the
    // reagents, each of which leads to what sells more of it.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    // Gives the move to the hall time to end, so that the tap which follows goes to where the hall
    // is then drawn.
    journey.client.advance(1);
    // This condition acts as well as looks. On each round without the row it taps the hall again,
    // but just when the city is the active scene, no popup is up and the hall's page is not open
    // yet; otherwise the tap would hit whatever lies over the hall. Returning false after a tap
    // leaves the next round to see whether the page came.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("open_enchant_application_item_inventory"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    EXPECT_FALSE(journey.screen.isVisible("enchant_gear_lock_text"));
    journey.screen.tap("enchant_gear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_equipment.rml"); }));
    // Enchanting at its third level does not shut the blade out: it has to appear in the list of
    // gear that takes enchantments.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); })) << "the enchanted piece";
    popDocument();
    journey.screen.tap("open_enchant_application_item_inventory");
    // The rows are found by their class and not by id, so the test takes whichever reagent is
    // listed first and does not depend on the order of the list.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.visibleWithClass("row").empty(); }));
    shoot("enchanters_hall_reagents");
    journey.screen.tap(journey.screen.visibleWithClass("row").front());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gold_btn"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), localize("singleitempopup_getmore_btn"));
    journey.screen.tap("gold_btn");
    // The button's disappearance shows that the tap led on from the item's popup. The nested
    // documents opened since the hall are closed together afterwards, as the set's part starts
    // from the city.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("gold_btn"); }));
    journey.client.frames(3);
    shoot("enchanters_hall_reagent_sale");
    closeAllNavDocuments();

    // The whole set at the legendary quality, then experience up to the first level's gate.
    giveItem(2, 1, 6);
    // Slots 2 to 5 receive the recipes 1, 2, 3 and 5. Together with the blade of recipe 4 in slot
    // 1, which has already been raised to quality 6, they complete the set.
    giveItem(3, 2, 6);
    giveItem(4, 3, 6);
    giveItem(5, 5, 6);
    give("EmpireInventory", {{"3303", record({{"item_count", 2}})}});
    // Held by reference, not copied: further down the set's address goes into a request as its
    // owner, and it has to be the address of the definition itself.
    const CraftSet& storm = *CraftSet::GetByUID("set_storm");
    // Two things are waited for because they arrive separately in the client: the refinement
    // items, and the set being counted among those in the inventory. The set's page is opened
    // after both.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return owned("pi_set_gear_xp_100") == 2 && CraftSet::GetCraftSetsInInventory().contains(storm.id()); }));
    // The set page's experience button opens the store of refinement items, where the first one is used.
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_set_gear_xp_100"); }));
    // A search and not a comparison, since the store's title may hold more than the refinement
    // heading.
    EXPECT_NE(journey.screen.text("top_title").find(localize("set_gear_refinement_title")), std::string::npos)
        << journey.screen.text("top_title");
    shoot("set_refinement_store");
    // A refinement that the server fails keeps the item and lets the button be tapped again.
    journey.sandbox.fail({.match = "inventory/use_set_gear_xp_item_v2", .count = 1});
    // The failure was set up for a single request, so this tap meets it and the next one goes
    // through. Both are made on the same open page, which shows that the button comes back after
    // an error.
    journey.screen.tap("use_btn_pi_set_gear_xp_100");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    // Still two items: the failed use must not have taken one on the client either. After the
    // second tap the count is 1, and that last item serves the check at the gate.
    EXPECT_EQ(owned("pi_set_gear_xp_100"), 2);
    journey.screen.tap("use_btn_pi_set_gear_xp_100");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_set_gear_xp_100") == 1; }));
    closeAllNavDocuments();
    // The data can be empty, so it is tested before it is read. The single item used is enough to
    // fill the first level, and the set then waits for a seal instead of taking more experience.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->state == SetGearLevelManager::STATE_ITEM_GATED;
    }));
    // The request is made directly, without the store's button, so it tests the rule behind the
    // page: even a use that gets this far must not spend the item at the gate. Nothing is expected
    // to change, so there is no event to wait for; a few frames pass and the count has to be the
    // same.
    ItemUse::requestUse(FavorItem::GetByUID("pi_set_gear_xp_100")->id(), false, {.context = {{"owner_obj", &storm}}});
    journey.client.frames(3);
    EXPECT_EQ(owned("pi_set_gear_xp_100"), 1) << "the gate holds the experience back";

    give("EmpireInventory", {{"3302", record({{"item_count", 1}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_storm_seal") == 1; }));
    // The same button that opened the store before now leads to the seal's popup, as the set
    // stands at its gate. The wait for the seal comes first, so that the popup can offer to use
    // it.
    SetGearLevelManager::XpButtonClicked(storm);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Use 1 Storm seal to open the next level.");
    journey.screen.tap("accept");
    // Three results of one tap are waited for on their own: the level goes up, the seal is spent
    // and the popup closes.
    ASSERT_TRUE(journey.client.runUntil([&] { return SetGearLevelManager::GetFormattedData(storm)->curr_level == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_storm_seal") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_single_item_popup.rml"); }))
        << "the gate's popup closes once used";

    // At the next gate without the seals it asks for, the set page's button leads from the gate to the gold store.
    give("EmpireSetGearExp", {{std::to_string(storm.id()), record({{"current_level", 1}, {"total_xp", 400}})}});
    // The experience is compared along with the state. The set was at a gate before, so the state
    // alone could be satisfied by old data; 400 can come just from the record written above.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->curr_xp == 400 && data->state == SetGearLevelManager::STATE_ITEM_GATED;
    }));
    // Navigation documents and popups are kept apart, so each kind is closed by its own call. The
    // set's page then opens on a clear screen, and the button found below belongs to this visit.
    closeAllNavDocuments();
    Popup::CloseAll();
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("description"), "Use 1 Storm seal to open the next level.");
    // No seal is left, as the one given was spent on the first gate. The popup keeps its text but
    // offers the store in place of the use.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gold_btn"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), localize("store_btn"));
    journey.screen.tap("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    // Back is pressed while the gold store is the active scene, four times at most, with some time
    // after each press for the scene to change. The limit keeps the loop finite if a press is
    // taken by something lying over the store.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    closeAllNavDocuments();

    // A set refined to its last level says so, where the button would offer more.
    give("EmpireSetGearExp", {{std::to_string(storm.id()), record({{"current_level", 10}, {"total_xp", 10000}})}});
    // The level and experience are written straight into the record, so the set becomes maxed
    // without going through the gates between. Closing the documents before this keeps the earlier
    // store page out of the checks that follow.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const auto data = SetGearLevelManager::GetFormattedData(storm);
        return data && data->state == SetGearLevelManager::STATE_MAXED;
    }));
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("xp_btn"); }));
    journey.screen.tap("xp_btn");
    // The popup is recognised by its sentence. Only after it has shown does the missing store page
    // mean something, since by then the button's tap has been dealt with.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("description") == "This set is fully refined.";
    })) << testing::PrintToString(journey.screen.documents());
    shoot("set_refinement_maxed");
    EXPECT_FALSE(journey.screen.isOpen("favor_tableview_popup.rml")) << "no refinement store";
}

// Covers the list and the page of one piece: first a helm without an end, then an axe that gets a
// break time while the list is open beneath.
TEST_F(CraftingJourney, TheEquipmentListShowsTheGearByGroup) {
    giveItem(1, 1, 6);
    giveItem(2, 4, 2);
    giveItem(3, 6, 5);
    // The pieces are written one by one, so the last of them is the one to wait for before the
    // list is opened.
    ASSERT_TRUE(journey.client.runUntil([] { return item(3) != nullptr; }));
    pushDocument("crafting_equipment.rml", Value::map());
    // The third cell exists once the list has been filled with all the pieces given, so waiting
    // for it also covers the first two.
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
    // The relic axe breaks in two hours: its page says how long it has left.
    give("craftitem", {{"3", record({{"self_destruct_ts", serverTime() + 7200}})}});
    // The record sent here has one field. The wait shows that the time has arrived, and the name
    // and description below show that the rest of the axe was kept.
    ASSERT_TRUE(journey.client.runUntil([] { return item(3)->number("self_destruct_ts"_k) > 0; }));
    // Cell 2 opens the axe although the axe was given slot 3, and the blade of quality 2 lies in
    // slot 2. The ids in this list are therefore not inventory slots, and a new test must not tap
    // by slot number here.
    journey.screen.tap("2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Relic axe");
    EXPECT_EQ(journey.screen.text("item_desc"), "An axe that breaks in time.");
    ASSERT_TRUE(journey.screen.isVisible("item_breaks"));
    // The axe has 7,200 seconds, which reads 02:00:00, but time may pass before the text is drawn.
    // The pattern therefore also takes the minute below, 01:59:00 to 01:59:59, and regex_match
    // holds the whole text to it.
    EXPECT_TRUE(
        std::regex_match(journey.screen.text("item_breaks"), std::regex("Breaks in (02:00:00|01:59:[0-5][0-9])")))
        << journey.screen.text("item_breaks");
    journey.client.frames(3);
    shoot("gear_details_breaks");
}

/// The hall's improve and engineer rows each open the gear list with only the pieces that take that upgrade.
TEST_F(CraftingJourney, TheHallsImproveAndEngineerRowsListOnlyTheGearThatTakesThem) {
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    // A blade of quality 3, a helm of quality 6 and an axe of quality 5: a mixture in which the
    // upgrades fit some pieces and not others.
    giveItem(1, 4, 3);
    giveItem(2, 1, 6);
    giveItem(3, 6, 5);
    // All three are waited for, because the counts below run over the pieces that the client holds
    // at that moment; a late one would make the expected number too small.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(2) && item(3); }));
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getBuildingAtSlot(kHallSlot) != nullptr; }));
    // Counts the pieces for which the given question is true. The expected length of each list
    // comes from the pieces' own rules this way, and the page is compared with the model instead
    // of with a fixed number.
    const auto taking = [](auto&& takes) {
        return static_cast<double>(std::ranges::count_if(EmpireCraftItem::GetAll(), takes));
    };
    const double improvable = taking([](const Ref<EmpireCraftItem>& gear) { return gear->canImprove(); });
    const double engineerable = taking([](const Ref<EmpireCraftItem>& gear) { return gear->canEngineer(); });
    // These checks guard the test itself. If every piece or none took an upgrade, a list without a
    // filter could pass; with one or two of the three improvable, and a single one to engineer, it
    // cannot.
    ASSERT_GT(improvable, 0);
    ASSERT_LT(improvable, 3) << "a piece that takes no improvement";
    ASSERT_EQ(engineerable, 1) << "only the legendary helm takes engineering";
    // The loop below taps the hall while no popup is open, so popups that come up during the start
    // are let in first and then closed.
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    // Repeats the tap until the hall's page shows its improve row. The three conditions keep the
    // tap from going to another scene, to a popup or to the hall's page when it is already open.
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
        // The singular has a text key of its own, so the expected line depends on the count: one
        // piece uses the "one" key, any other number the general key with the count filled in.
        EXPECT_TRUE(journey.client.runUntil([&, count = count] {
            return journey.screen.text("item_count") ==
                   localize(count == 1 ? "crafting_item_count_one" : "crafting_item_count", {{"count", count}});
        })) << row
            << ": " << journey.screen.text("item_count");
        // The comparison above goes through the same localization as the page. Where the count is
        // one, the finished English text is checked too, so a wrong entry for the singular cannot
        // hide on both sides.
        if (count == 1)
            EXPECT_EQ(journey.screen.text("item_count"), "1 piece");
        shoot(std::string("hall_list_") + row);
        popDocument();
        // The hall's rows lie under the list, so the list has to be gone before the second row is
        // tapped.
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));
    }
}

/// In the hero's weapon list, a blade with a gem offers its gems: the button shows the gems it holds.
TEST_F(CraftingJourney, TheWeaponListShowsTheGemsOfAGemmedBlade) {
    // giveItem() has no place for a gem, so the piece's record is built here and one field added.
    // The field gem1 holds the id of the craftable that sits in the first socket, 206.
    Value blade = craftedPiece(1, 4, 6);
    blade.set("gem1", 206);
    give("craftitem", {{"1", record(blade)}});
    // The blade alone is not enough: its gems have to be known to the client as well, or the
    // weapon list could open without the button that the test is after.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && !item(1)->gems().empty(); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_more");
    journey.screen.tap("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    // Slot 4 of the hero's page is the weapon. The blade is merely held and not worn, so the tap
    // leads to the list of weapons, where the button for its gems is found.
    journey.screen.tap("slot_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gems_btn"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("gems_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_gem_viewer_popup.rml"); }));
    // The button to remove a gem is the sign that the first socket is filled, which ties the field
    // gem1 to the first row of the viewer.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_remove_1"); }))
        << "the ruby in the first slot";
    journey.client.frames(3);
    shoot("hero_weapon_gems");
}

// Fills four sockets by tapping, checks the set's bonus, takes one gem out, and in the end melts
// the same piece down. The last part destroys the blade, so nothing that needs it can come after.
TEST_F(CraftingJourney, GemsGoIntoTheOpenSlotsFormTheirSetAndComeOutAgain) {
    // A legendary blade, an open fourth slot, and two legendary rubies and sapphires: the twin-fire gem set.
    giveItem(1, 4, 6);
    // The fourth socket is opened by a bonus of the player and not by the blade. The wait asks the
    // blade itself whether the socket is open, as that is what the viewer's buttons depend on.
    give("empirebonus", {{std::to_string(user), record({{"fourthgem_normal_weapon", 1}})}});
    giveStock({{206, 2}, {216, 2}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(1)->isGemSlotUnlocked(4); }));
    // The stat is read while the sockets are empty. Later the difference is compared, so the check
    // does not depend on what the blade gives by itself.
    const double attackBefore = item(1)->getResolvedStats()["troop_attack"];

    pushDocument("gear_details.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gems_btn"); }))
        << "a piece without gems still opens its slots";
    journey.screen.tap("gems_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_socket_1"); }));
    // Sockets and gem ids in the order in which they are filled: two of 206, then two of 216,
    // exactly the stock that was given. The fourth placement completes the set.
    const std::pair<int, int> placements[] = {{1, 206}, {2, 206}, {3, 216}, {4, 216}};
    for (const auto& [slot, gem] : placements) {
        // A tap on the socket brings up the gems that can go in, and a tap on the choice sets it.
        // Each gem has to be seen in the blade before the next socket is touched, so that two
        // placements do not overlap.
        journey.screen.tap("gem_socket_" + std::to_string(slot));
        ASSERT_TRUE(
            journey.client.runUntil([&] { return journey.screen.isVisible("gem_choice_" + std::to_string(gem)); }));
        journey.screen.tap("gem_choice_" + std::to_string(gem));
        // The map may hold a socket with nothing in it, so the entry and the gem behind it are
        // both tested before the id is read.
        ASSERT_TRUE(journey.client.runUntil([&, slot = slot, gem = gem] {
            const auto& gems = item(1)->gems();
            return gems.contains(slot) && gems.at(slot) && gems.at(slot)->id() == gem;
        })) << "slot "
            << slot;
    }
    EXPECT_EQ(stock(206), 0);
    EXPECT_EQ(stock(216), 0);
    // The loop above saw each gem right after it was placed. This second pass looks at all four at
    // the end, which would catch an update for a later socket that dropped an earlier one.
    for (const auto& [slot, gem] : placements)
        EXPECT_TRUE(item(1)->gems().contains(slot) && item(1)->gems().at(slot)) << "each delta keeps slot " << slot;
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gem_set"); }));
    EXPECT_TRUE(item(1)->hasGemSetBonuses());
    // The set gives 0.02 and each of the two rubies 0.012, together 0.044; the sapphires add
    // nothing to this stat. The sum is made of floating-point steps, so it is compared within a
    // tiny tolerance.
    EXPECT_NEAR(item(1)->getResolvedStats()["troop_attack"] - attackBefore, 0.02 + 2 * 0.012, 1e-9)
        << "the set's bonus and both rubies";
    journey.client.frames(3);
    shoot("gem_sockets");

    journey.screen.tap("gem_remove_1");
    // The gem taken out goes back to the stock, 0 to 1, and with three gems left the set's bonus
    // ends. The two arrive in the client separately and are waited for separately.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(206) == 1; }));
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1)->hasGemSetBonuses(); }));
    // The socket can be filled again while the panel of the set is gone; both are read from the
    // viewer that stayed open during the change.
    EXPECT_TRUE(journey.screen.isVisible("gem_socket_1"));
    EXPECT_FALSE(journey.screen.isVisible("gem_set"));
    Popup::Close("hero_equipment_gem_viewer_popup.rml");

    // The piece's own page leads to each upgrade that it takes and to its set, and melts it down into essence.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    for (const auto& [button, page] : {std::pair("improve_btn", "improve_gear.rml"),
                                       {"enchant_btn", "enchant_gear.rml"},
                                       {"set_btn", "setbonus_setdetails_popup.rml"}}) {
        // After a page is closed the piece's own page comes back, and the next button is waited
        // for before it is tapped. Closing with popDocument removes the page just opened and
        // leaves the piece's page beneath it.
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(button); })) << button;
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(page); })) << page;
        popDocument();
    }
    // Read last before the melting, because how much essence comes back is not fixed by this test:
    // it asks for more than before and not for a certain amount.
    const double essence = owned("pi_enchanters_essence");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("disenchant_btn"); }));
    journey.screen.tap("disenchant_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    // The question names the piece that is about to go. The name is read from the item now, while
    // it is still there.
    EXPECT_NE(journey.screen.text("description").find(item(1)->getName()), std::string::npos)
        << journey.screen.text("description");
    journey.screen.tap("ok");
    // A melted piece may show in the client in either of two ways, as a missing record or as one
    // with a negative quality, and both count as gone.
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1) || item(1)->quality() < 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_enchanters_essence") > essence; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("gear_details.rml"); }))
        << "the page of a piece that is gone closes";
}

// Walks the combine page tab by tab, with a visit to each store on the way, and ends on the
// collectible page. The random chests add gems and materials as it goes, so totals are compared
// with values read during the test and the tabs are left in a fixed order.
TEST_F(CraftingJourney, FourOfAKindCombineIntoOneOfTheNextQualityOnEveryTabAndTheCollectiblePage) {
    // Four of a kind make one of the next. The numbers are chosen for the remainders: eight rubies
    // leave four after one combination, four fangs leave none, and five star shards leave one.
    giveStock({{201, 8}, {101, 4}, {19, 5}});
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby1"); }));
    journey.screen.tap("combine_btn_gem_ruby1");
    // The new ruby is waited for and the old stack is then read directly: 8 - 4 = 4, so one tap
    // combines one group of four and not as many as there are.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(202) == 1; }));
    EXPECT_EQ(stock(201), 4);
    // The gem tab filters its gems by kind: the rubies are plain gems, and no special gem is held.
    EXPECT_TRUE(journey.screen.isVisible("subtabs"));
    EXPECT_TRUE(journey.screen.hasClass("subtab_all", "smal_toggle_on"));
    journey.screen.tap("subtab_special_gem");
    // An empty filter shows the same note as an empty tab. The title and the highlighted button
    // are checked too, so that the note is known to belong to this filter.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_materials"); }));
    EXPECT_EQ(journey.screen.text("subtab_title"), "Special gems");
    EXPECT_TRUE(journey.screen.hasClass("subtab_special_gem", "smal_toggle_on"));
    EXPECT_FALSE(journey.screen.hasClass("subtab_all", "smal_toggle_on"));
    journey.screen.tap("subtab_gem");
    // The first row is back once the plain gems are chosen, which shows that the filter before had
    // hidden them and not lost them.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_1"); }));
    EXPECT_EQ(journey.screen.text("subtab_title"), "Gems");
    journey.screen.tap("subtab_all");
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
    // The store opens over the combine page, which stays below and is used again once the store is
    // closed.
    journey.screen.tap("get_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("top_title"), "Get gems");
    // The tip is one row among the store's rows, so the rows are searched for its sentence and its
    // position does not matter.
    const std::vector<std::string> rows = journey.screen.childTexts("store_table");
    EXPECT_TRUE(std::ranges::any_of(rows, [](const std::string& row) {
        return row.find("A gem chest holds a random gem.") != std::string::npos;
    })) << testing::PrintToString(rows);
    journey.client.frames(3);
    shoot("crafting_get_gems");
    // A gem chest, bought there and opened at once, holds a ruby or a sapphire of the first two qualities.
    const auto held = [](std::initializer_list<int> ids) {
        // Adds up the stocks of several ids. A chest's content is drawn at random, so no single
        // stock can be predicted; the sum over the ids that it can hold still rises by one for
        // each chest.
        double total = 0;
        for (const int id : ids)
            total += stock(id);
        return total;
    };
    // At this point the sum is 5: four rubies of the first quality and the one that was combined.
    // One chest makes it 6, and the three opened later 9, which is the gems + 4 further down.
    const double gems = held({201, 202, 211, 212});
    const double gold = User::current()->favor();
    journey.screen.tap("button_pi_gem_chest");
    // Buying a chest here also opens it, so the popup with its content follows straight from the
    // purchase tap. The gold must have fallen by the chest's 120.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return held({201, 202, 211, 212}) == gems + 1; }));
    EXPECT_EQ(User::current()->favor(), gold - 120);
    ASSERT_EQ(journey.screen.childTexts("rows").size(), 1u);
    const std::string gem = journey.screen.childTexts("rows").front();
    // The row names the gem that was drawn, and either kind is accepted, in line with the ids
    // summed above.
    EXPECT_TRUE(gem.find("Ruby") != std::string::npos || gem.find("Sapphire") != std::string::npos) << gem;
    journey.client.frames(3);
    shoot("crafting_gem_chest_opened");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    // A VIP of the third level who holds three of them is asked whether to open one or all.
    const double now = serverTime();
    // The subscription starts at the present server time and lasts 86,400 seconds, one day, so the
    // player counts as VIP for the rest of the test.
    give("UserVip", {{"1", record({{"vip_level", 3},
                                   {"vip_points", 600},
                                   {"vip_subscription_starts", now},
                                   {"vip_subscription_expires", now + 86'400}})}});
    give("EmpireInventory", {{"405", record({{"item_count", 3}})}});
    // The choice between one and all depends on both facts, the VIP status and the three chests,
    // so both have to be in the client before the button is tapped.
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive() && owned("pi_gem_chest") == 3; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_gem_chest"); }));
    journey.screen.tap("use_btn_pi_gem_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_all"); }));
    journey.screen.tap("button_all");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_gem_chest") == 0; }));
    // Measured from the same starting sum as the first chest: one gem from then and three from
    // now. One popup shows what the three held.
    EXPECT_TRUE(journey.client.runUntil([&] { return held({201, 202, 211, 212}) == gems + 4; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    journey.client.frames(3);
    shoot("crafting_gem_chests_opened");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("favor_tableview_popup.rml"); }));
    journey.screen.tap("tab_material");
    // Five star shards are in stock at this moment, so the empty tab shows that they are left out
    // of it on purpose and not that the player has nothing.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_materials"); }))
        << "collectibles have their own page";
    // The materials' store sells a chest of them, whose draw the tab then lists.
    journey.screen.tap("get_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_material_chest"); }));
    EXPECT_EQ(journey.screen.text("top_title"), "Get materials");
    journey.screen.tap("button_pi_material_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    // The draw is random, so the sum over the possible materials must merely be above zero. None
    // of these ids was held before, so whatever is there came out of the chest.
    EXPECT_TRUE(journey.client.runUntil([&] { return held({1, 2, 7, 13}) > 0; }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_materials"); }));

    // The cores' tab filters by gear type and by set; this player holds no core.
    journey.screen.tap("tab_core");
    // The button for weapons belongs to the filters of the core tab, so its appearance shows that
    // the tab's own filters have replaced those of the gems.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("subtab_weapon"); }));
    EXPECT_TRUE(journey.screen.hasClass("subtab_all", "smal_toggle_on")) << "a new tab starts on all";
    journey.screen.tap("subtab_set");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("subtab_title") == "Sets"; }));
    EXPECT_TRUE(journey.screen.isVisible("no_materials"));
    journey.screen.tap("tab_piece");
    // The pieces' tab was filled by the stock given at the start: the four fangs that have been
    // waiting since then.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_piece_fang1"); }));
    EXPECT_FALSE(journey.screen.isVisible("subtabs")) << "pieces have no filters";
    journey.screen.tap("combine_btn_piece_fang1");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(102) == 1; }));
    EXPECT_EQ(stock(101), 0);
    // With no fang of the first quality left its button has to go, leaving the fang just made as
    // the first row, which the next tap opens.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("combine_btn_piece_fang1"); }));

    // A tap on a row shows that one craftable.
    journey.screen.tap("combine_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_cores_pieces_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("item_count"), "Owned: 1");
    EXPECT_FALSE(journey.screen.text("stats").empty());
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_cores_pieces_popup.rml"); }));

    // Banners combine too, once the city's banners can be crafted.
    EXPECT_FALSE(journey.screen.isVisible("tab_banner"));
    popDocument();
    // Two features have to be on, the banners and the crafting of them. The page is closed before
    // and opened again after, and the wait for the tab covers the time that the features take to
    // arrive.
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

    pushDocument("crafting_collectible.rml", Value::map());
    // This page uses the same combine buttons as the tabbed one but has neither tabs nor a store
    // button. The shards missing from the materials tab earlier are found here.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_mat_starshard1"); }));
    EXPECT_FALSE(journey.screen.isVisible("get_btn"));
    EXPECT_FALSE(journey.screen.isVisible("tabs"));
    journey.client.frames(3);
    shoot("crafting_collectible");
    journey.screen.tap("combine_btn_mat_starshard1");
    // Five shards give one of the next kind and leave one over. The popup then speaks of the new
    // shard, which has taken the first row.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(20) == 1; }));
    EXPECT_EQ(stock(19), 1);
    journey.screen.tap("combine_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Star shard (level 2)");
    EXPECT_EQ(journey.screen.text("item_count"), "Owned: 1");
}

// The stacks are picked so that one tap shows three cases: 9 with a remainder, 3 that are too few,
// and 4 that come out even. The page is opened twice, without the feature and with it.
TEST_F(CraftingJourney, CombineAllLiftsEveryStackOfTheTabOnceItsFeatureIsOn) {
    giveStock({{201, 9}, {202, 3}, {211, 4}});
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    // The ruby's own button shows that the tab has been filled, so the missing button for all is
    // not just late.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby1"); }));
    EXPECT_FALSE(journey.screen.isVisible("combine_all_btn")) << "the feature is off";
    popDocument();

    give("GameFeatureCohort", {{"Global", record({{"CraftingCombineAllFeature", 1}})}});
    // The feature is waited for before the page is opened, so that the page starts with it on.
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("CraftingCombineAllFeature"); }));
    pushDocument("crafting_combine.rml", {{"tab", "gem"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_all_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("combine_all_btn", "disabled"));
    journey.client.frames(3);
    // The gem tab's filters, each drawn from art of its own rather than the placeholder.
    for (const char* filter : {"subtab_all", "subtab_gem", "subtab_special_gem"}) {
        const Ref<rml::Element> tab = journey.screen.find(filter);
        const Ref<rml::Element> icon = tab ? tab->GetFirstChild() : nullptr;
        ASSERT_TRUE(icon) << filter;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(icon->GetAttribute("src"))) << icon->GetAttribute("src");
    }
    shoot("crafting_combine_all");
    // Each stack goes up as often as it holds four: nine rubies make two, four sapphires one.
    journey.screen.tap("combine_all_btn");
    // Nine rubies give two and leave one: 202 goes from 3 to 5. It does not go on to 203 in the
    // same tap although it now holds four, because each stack is raised by what it held before the
    // tap.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(202) == 5 && stock(212) == 1; }));
    EXPECT_EQ(stock(201), 1);
    EXPECT_EQ(stock(211), 0);
    // What that made can go up again with the next tap; then nothing on the tab holds four.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("combine_btn_gem_ruby2"); }));
    journey.screen.tap("combine_all_btn");
    // The second tap takes four of the five and leaves one. After it the gem stacks hold 1, 1, 1
    // and 1, none of which reaches four, so the button is switched off.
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
    // Eight shards make two at once with nothing left over, by the same button on a page without
    // tabs.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(20) == 2; }));
    EXPECT_EQ(stock(19), 0);
}

// The player has one slot for gear and a piece lying in it. The same materials stay on the page
// from the refused tap to the accepted one, so the test also shows that waiting does not clear the
// choice.
TEST_F(CraftingJourney, WithEveryGearSlotTakenTheCraftPageSaysSoAndCraftsOnceASlotOpens) {
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    giveItem(1, 4, 3);
    // The number of free slots comes from two records, the limit and the piece, so it is the
    // result that is waited for and not either of them.
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 0; }));
    give("EmpireCraftResource",
         {{"3", record({{"item_id", 3}, {"item_count", 2}})}, {"4", record({{"item_id", 4}, {"item_count", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftResource::Get(4) != nullptr; }));
    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("item_mat_iron3")); }));
    for (const char* cell : {"item_mat_iron3", "item_mat_iron3", "item_mat_iron4", "item_mat_iron4"})
        journey.screen.tap(cell);
    // The recipe is still found and shown when there is no room; what changes is the note below it
    // and the button.
    EXPECT_EQ(journey.screen.text("recipe_name"), "Storm blade");
    EXPECT_TRUE(journey.screen.isVisible("no_room"));
    EXPECT_EQ(journey.screen.text("no_room"),
              "Every gear slot is taken. Disenchant a piece of gear or open a bag of slots to make room.");
    journey.client.frames(3);
    shoot("crafting_no_room");
    const double before = coins();
    journey.screen.tap("craft_btn");
    // A tap that must do nothing leaves no event to wait for. Five frames give a request the time
    // to go out if there were one, and then the list of requests, the job and the balance are
    // checked.
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/craft_item"), 0) << "the button is off";
    EXPECT_EQ(SyncedCrafting::Get(City::current()->id()), nullptr);
    EXPECT_EQ(coins(), before);

    // A second slot: the note goes while the page is open, and the same materials start the job.
    give("empire", {{"1", record({{"craft_slots", 2}})}});
    // The page is not opened again: the change in the number of slots has to reach it while it is
    // on show.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // The charge is compared with the balance from before the refused tap, so it also shows that
    // the first try took nothing.
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 500; })) << coins();
}

TEST_F(CraftingJourney, ACraftThePlayerCannotPayForWaitsForTheCoins) {
    const auto setCoins = [&](double amount) {
        // The amount is stamped with the present server time, and the balance may grow a little
        // from there. The wait therefore accepts up to 50 coins more: 200 is met by anything from
        // 200 to below 250, which stays well short of the 500 needed.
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
    EXPECT_EQ(journey.screen.text("cost"), "500");
    // The page explains itself and switches the button off. The tap is made all the same, to show
    // that a button which looks disabled also sends nothing.
    EXPECT_TRUE(journey.screen.isVisible("no_coins"));
    EXPECT_EQ(journey.screen.text("no_coins"), "You have too little to pay for this craft.");
    EXPECT_TRUE(journey.screen.hasClass("craft_btn", "disabled"));
    journey.screen.tap("craft_btn");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft/craft_item"), 0);

    setCoins(800);
    // With 800 coins the price of 500 is covered. The note leaves the open page by itself, and the
    // materials chosen before are still in place for the tap.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));
    journey.screen.tap("craft_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
}

// Takes the forge through its two reasons to wait, one after the other: first no slot, then too
// few coins. The core and the piece are chosen once at the start and have to last through both.
TEST_F(CraftingJourney, TheCoreForgeHoldsItsButtonWhileEveryGearSlotIsTakenOrTheCoinsAreShort) {
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    giveItem(1, 4, 3);
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 0; }));
    giveStock({{16, 1}, {106, 1}});
    pushDocument("crafting_forge.rml", Value::map());
    // The core and the piece are separate lists on the page, and the core's entry shows that the
    // stock has been drawn. The overview follows once a core has been chosen.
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
    // The coins were lowered just before the slot was opened. The page has to pass from one reason
    // to the other, so the button must stay off although the first note has gone: 1,000 coins
    // against a price of 2,600.
    give("empire", {{"1", record({{"craft_slots", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_coins"); }));
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
    // Raised to 5,000, which covers the price, so that no reason to wait is left.
    give("CityResource", {{"1.5", record({{"amount", 5000 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));

    give("empire", {{"1", record({{"craft_slots", 2}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_room"); }));
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // The core has been used up by the job. Together with the running job it shows that the tap
    // sent exactly what was chosen before the waiting began.
    EXPECT_EQ(stock(16), 0);
}

// Wears five pieces, looks at the set's page, then wears two more and looks again. The base bonus
// must be lit at five, and the full one at seven and not before.
TEST_F(CraftingJourney, FiveLegendaryPiecesOfASetGiveItsBaseBonusAndSevenTheFullOne) {
    const int recipes[] = {1, 2, 3, 4, 5, 5, 5};
    // Slots count from 1 and the array from 0, hence the minus one. Each of the first five slots
    // gets a different recipe, so the five pieces cover the set.
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, recipes[slot - 1], 6);
    ASSERT_TRUE(journey.client.runUntil([] { return item(5) != nullptr && Hero::current() != nullptr; }));
    const Ref<Hero> hero = Hero::current();
    const auto wear = [&](int slot) {
        // The piece is put on by a request of its own and not through the hero's page, as the page
        // is not what is tested here. The same number serves as the hero's slot and as the
        // inventory slot, and the helper waits until the piece counts as worn before the next
        // request goes out.
        NetController::GetInstance().netRequest(
            {.controller = "hero",
             .action = "equip_item",
             .params = {{"hero_id", hero->id()}, {"equipslot_id", slot}, {"invslot_id", slot}}});
        ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->isEquipped(); })) << slot;
    };
    for (int slot = 1; slot <= 5; ++slot)
        wear(slot);
    // The hero's own count is checked before the page, which separates an error in the counting
    // from one in the display.
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).count, 5);
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).uid, "set_storm");
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    // The colour tells whether a bonus applies: green for one that the gear gives, grey for one
    // still out of reach.
    EXPECT_TRUE(journey.screen.hasClass("set_base_bonus_troop_attack", "green_text"));
    EXPECT_TRUE(journey.screen.hasClass("set_full_bonus_troop_health", "grey_text"));
    popDocument();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));

    // Two more pieces of the fifth recipe: the count goes up to seven although their recipe is
    // already worn, so pieces are counted and not different recipes.
    giveItem(6, 5, 6);
    giveItem(7, 5, 6);
    ASSERT_TRUE(journey.client.runUntil([] { return item(7) != nullptr; }));
    wear(6);
    wear(7);
    EXPECT_EQ(hero->getEquippedSetLevel(false, false).count, 7);
    // The page was closed before the pieces were added and is opened again, so it is drawn from
    // the new count.
    Craft::setDetailsClicked(1, 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    EXPECT_TRUE(journey.screen.hasClass("set_full_bonus_troop_health", "green_text"));
}

/// The storm set keeps a base bonus for its fourth quality: five pieces of that quality give it, and one piece below
/// it leaves the set without a bonus.
TEST_F(CraftingJourney, FiveStormPiecesOfTheFourthQualityGiveTheBonusThatTheSetKeepsForThatQuality) {
    // The slot number serves as the recipe number too, which gives one piece of each of the five
    // recipes, all at quality 4. None of them is put on the hero, so the page goes by the gear
    // that is held.
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, slot, 4);
    ASSERT_TRUE(journey.client.runUntil([] { return item(5) != nullptr && item(5)->quality() == 4; }));
    // Opens the set's page, reads the colour of the base bonus and closes the page again, so each
    // call sees a freshly drawn page. It returns a value, so the checks inside are EXPECT:
    // GoogleTest's ASSERT macros work just in functions that return nothing.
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
    // Puts a piece of quality 3 in place of the one in slot 3. Four pieces of quality 4 are left,
    // too few for the bonus that five gave a moment ago.
    giveItem(3, 3, 3);
    ASSERT_TRUE(journey.client.runUntil([] { return item(3)->quality() == 3; }));
    EXPECT_FALSE(baseBonus()) << "the third piece is below the kept quality";
}

/// A hero in the five storm pieces, without the studies of their slots, shows no set on the page. A set preview from
/// the player's items lights it; the core preview, which counts only core and relic gear, takes its place and puts it
/// out; the lasting preview lights it again.
TEST_F(CraftingJourney, ASetPreviewLightsTheHerosSetBeforeItsStudiesForTheGearItCounts) {
    for (int slot = 1; slot <= 5; ++slot)
        giveItem(slot, slot, 6);
    // One of each kind of preview: for all gear, for cores, and the lasting one. They are written
    // together, so the wait for the last stands for the three.
    give("EmpireInventory", {{"3311", record({{"item_id", 3311}, {"item_count", 1}})},
                             {"3312", record({{"item_id", 3312}, {"item_count", 1}})},
                             {"3313", record({{"item_id", 3313}, {"item_count", 1}})}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return item(5) && Hero::current() && owned("pi_set_preview_perm") == 1; }));
    const Ref<Hero> hero = Hero::current();
    // Five requests, each followed by a wait until the piece is worn. From here on the gear does
    // not change, so any difference in the glow comes from the preview in force.
    for (int slot = 1; slot <= 5; ++slot) {
        NetController::GetInstance().netRequest(
            {.controller = "hero",
             .action = "equip_item",
             .params = {{"hero_id", hero->id()}, {"equipslot_id", slot}, {"invslot_id", slot}}});
        ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->isEquipped(); })) << slot;
    }
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    // Waits for the element, taps it and lets half a second of client time pass for the page to
    // follow. An ASSERT in here leaves just this lambda.
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id;
        journey.screen.tap(id);
        journey.client.advance(0.5);
    };
    // The glow of the hero's page: blue for a set of five.
    const auto glow = [&](const char* shot) {
        // Opens the hero's page, reads the light and closes it again, so that each reading comes
        // from a new page. It checks with EXPECT because it returns a value.
        journey.screen.tap("nav_more");
        journey.screen.tap("more_hero");
        EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
        EXPECT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("hero_animation")); }));
        journey.client.frames(3);
        // Both conditions are needed: the class gives the colour for five pieces, but the
        // animation can still be hidden, and then the player sees no glow.
        const bool lit = journey.screen.hasClass("body_container", "animation_blue_bg") &&
                         !journey.screen.hasClass("hero_animation", "hide");
        shoot(shot);
        closeAllNavDocuments();
        EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_V3.rml"); }));
        return lit;
    };
    // Uses one preview from the player's items. The flag says whether another preview is running,
    // in which case the game first asks whether to replace it; passing the wrong value would leave
    // that question open or wait for one that does not come.
    const auto use = [&](std::string_view uid, bool replaces) {
        press("nav_items");
        press("my_items_tab");
        press("misc_tab");
        // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
        const std::string button = "use_btn_" + std::string(uid);
        // A cell out of view does not exist and cannot be found, so the list is dragged until it
        // does: five times one way to reach the top, then up to fifteen times the other way.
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
        // The player had one of the item, so zero means that it has been used. The pages are
        // closed after that, as the glow has to be read from the plain city.
        ASSERT_TRUE(journey.client.runUntil([&] { return owned(uid) == 0; })) << uid;
        closeAllNavDocuments();
    };
    const auto previewIs = [](std::string_view buff) { return CityBuff::HasSetBonusPreviewBuff().uid == buff; };

    EXPECT_FALSE(glow("set_preview_none")) << "the slots' studies are not done";
    // The assertions inside the helper end just the helper. This wrapper passes a failure on and
    // stops the test, instead of letting the glow be read without the preview.
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview", false));
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus"); }));
    EXPECT_TRUE(glow("set_preview_whole")) << "the preview counts every piece";
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview_core", true));
    // Each change is confirmed by the name of the running preview before the glow is read, so a
    // dark page here means that the core preview does not count the gear and not that nothing was
    // running.
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus_core"); }));
    EXPECT_FALSE(glow("set_preview_core")) << "the storm pieces are lasting gear, not cores";
    ASSERT_NO_FATAL_FAILURE(use("pi_set_preview_perm", true));
    ASSERT_TRUE(journey.client.runUntil([&] { return previewIs("buff_setbonus_perm"); }));
    EXPECT_TRUE(glow("set_preview_lasting"));
}

// Puts one enchantment on a blade, follows it into the gear list, replaces it with another and
// lets that one run out. Three reagents are given and the two enchantments use them up exactly:
// one for the first, two for the second.
TEST_F(CraftingJourney, ATimedEnchantmentGoesOnTheGearForItsPriceAndEndsOnTime) {
    giveItem(1, 4, 6);
    give("EmpireInventory", {{"3304", record({{"item_count", 3}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && owned("pi_blaze_reagent") == 3; }));
    pushDocument("gear_details.rml", {{"slot_id", 1}});
    // The offers belong to the piece's page and appear once it knows the reagents, so the wait
    // above for three of them comes before the page is opened.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_1"); }));
    EXPECT_TRUE(journey.screen.isVisible("buff_apply_2")) << "a buff for every type fits a blade too";
    EXPECT_FALSE(journey.screen.isVisible("buff_active"));
    // The blade takes all five of the page's actions, and each lies whole on the screen with its name inside it.
    for (const char* action : {"set_btn", "gems_btn", "disenchant_btn", "enchant_btn", "improve_btn"}) {
        ASSERT_TRUE(journey.screen.isVisible(action)) << action;
        EXPECT_TRUE(journey.screen.isUncovered(action)) << action;
        const Ref<rml::Element> button = journey.screen.find(action);
        // A name wider than its button would give the element more to scroll than it shows. One
        // pixel is allowed for rounding.
        EXPECT_LE(button->GetScrollWidth(), button->GetClientWidth() + 1) << action << " holds its name";
    }

    journey.screen.tap("buff_apply_1");
    // The blade's state, the reagent and the line on the page are three separate results of the
    // tap, each with its own wait: 3 - 1 = 2 reagents are left.
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->hasBuff(); }));
    EXPECT_EQ(item(1)->getBuff()->gear_buff_id(), 1);
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_blaze_reagent") == 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_active"); }));
    // rfind with position 0 asks whether the text begins with these words. The rest of the line is
    // the time left, which changes and is not compared.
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
    // Looks inside the first cell and not in the whole document, as the parts' ids belong to the
    // icon and another cell could use the same ones. It gives an empty reference while the cell
    // does not exist.
    const auto iconPart = [&](std::string_view id) {
        const Ref<rml::Element> icon = journey.screen.find("1");
        return icon ? icon->GetElementById(std::string(id)) : Ref<rml::Element>();
    };
    // The element for the countdown can be there but hidden, so its presence is not enough; the
    // class that hides it must be absent as well.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> countdown = iconPart("buff_timer_container");
        return countdown && !countdown->IsClassSet("hide");
    }));
    const Ref<rml::Element> art = iconPart("square");
    ASSERT_TRUE(art);
    // The name of the effect shows that the right flames were chosen, and the check after it that
    // they are really running on the element.
    EXPECT_EQ(art->GetProperty("particle-effect-filename"), "emitter_gear_blaze.pex");
    EXPECT_TRUE(art->HasParticleEffect());
    // The text is compared with itself a little later, which shows that it counts without fixing a
    // time. The element is looked up on each round, so the check still works if the cell has been
    // rebuilt.
    const std::string before = iconPart("buff_timer")->GetInnerText();
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(journey.client.advanceUntil([&] { return iconPart("buff_timer")->GetInnerText() != before; }, 5))
        << "the countdown runs: " << before;
    journey.client.frames(3);
    shoot("gear_list_buff");
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_equipment.rml"); }));
    // Back has closed the gear list, and this closes the craft page that it was opened from. The
    // piece's page then starts again with the first enchantment running.
    popDocument();
    pushDocument("gear_details.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_2"); }));

    // Another buff takes the place of the first, for its own price.
    journey.screen.tap("buff_apply_2");
    ASSERT_TRUE(journey.client.runUntil([] { return item(1)->hasBuff() && item(1)->getBuff()->gear_buff_id() == 2; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_blaze_reagent") == 0; }));
    // One buff on the piece, so the second has replaced the first and was not added to it. The two
    // reagents left paid for it.
    EXPECT_EQ(item(1)->getEmpireCraftItemBuffs().size(), 1u);

    // The clock goes past the end of the enchantment. The piece loses its buff first, and the open
    // page has to follow by itself.
    journey.sandbox.advanceClock(7201);
    ASSERT_TRUE(journey.client.runUntil([] { return !item(1)->hasBuff(); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("buff_active"); }));
}

/// Blaze goes on three weapons at most: on a fourth the page says so and asks the server nothing.
TEST_F(CraftingJourney, AnEnchantmentAtItsLimitIsNotOfferedToAnotherPieceForNothing) {
    // Four blades of the same kind and four reagents: there is enough to pay for the fourth, so a
    // refusal there can come from the limit and not from the stock.
    for (int slot = 1; slot <= 4; ++slot)
        giveItem(slot, 4, 6);
    give("EmpireInventory", {{"3304", record({{"item_count", 4}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return item(4) && owned("pi_blaze_reagent") == 4; }));
    // Each round opens the page of another blade, applies the same enchantment and closes the
    // page. The wait for the page to be gone keeps the next round from finding the button of the
    // one before.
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
    // The offer is still shown on the fourth blade; it is the tap that is answered with the popup
    // in place of the enchantment.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("buff_apply_1"); }));
    journey.screen.tap("buff_apply_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "That enchantment is on as many pieces as it can be.");
    shoot("gear_buff_limit");
    // Half a second passes so that a late answer could still arrive. The blade must then be
    // without a buff and the fourth reagent still there.
    journey.client.advance(0.5);
    EXPECT_FALSE(item(4)->hasBuff());
    EXPECT_EQ(owned("pi_blaze_reagent"), 1) << "nothing was spent";
}

// Converts materials at the temple, then follows two rows of an offer that cannot be met to the
// places that sell what is missing. The last part visits the gold store twice, without its search
// feature and with it.
TEST_F(CraftingJourney, TheOracleTurnsIronAndStoneIntoABoostAndHoldsTheOfferBackWhileItRuns) {
    // Static storage lets the lambdas below use the plot's number without capturing it.
    static constexpr int kOracleSlot = 3;
    giveStock({{1, 2}, {7, 1}});
    // The temple stands on its plot once the client has asked for it, soon after the city opens.
    ASSERT_TRUE(journey.client.runUntil([] {
        // The plot can have a record without a building, so the building's id is tested as well as
        // the record.
        const Ref<SyncedBuilding> temple = City::current()->getBuildingAtSlot(kOracleSlot);
        return temple && temple->building_id() != 0;
    }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
    // One frame passes between moving the city's view and the tap, so that the tap goes to the
    // temple's new place on the screen.
    journey.client.frame();
    tapSlot(journey.client, kOracleSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_btn_oracle_masons_zeal"); }))
        << testing::PrintToString(journey.screen.documents());
    // The store opens on the category of the first offer that the player can take.
    EXPECT_TRUE(journey.screen.hasClass("convert_tab_oracle_boosts", "selected"));
    EXPECT_FALSE(journey.screen.isVisible("no_ingredients"));
    EXPECT_EQ(journey.screen.text("convert_name_oracle_masons_zeal"), "Masons' Zeal");
    EXPECT_EQ(journey.screen.text("convert_progress_oracle_masons_zeal"), "3 of 3 met");
    // Two offers can be taken and a third cannot, which shows that the button follows the
    // conditions of its own offer.
    EXPECT_TRUE(journey.screen.isVisible("convert_btn_oracle_rich_harvest"));
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_masons_fervour", "disabled"))
        << "a temple of the fifth level and two iron of the second quality";
    EXPECT_EQ(journey.screen.text("convert_running"), "Boosts of this kind running: 0 of 3");
    journey.client.frames(3);
    shoot("oracle_store");

    journey.screen.tap("convert_btn_oracle_masons_zeal");
    // The buff itself is waited for, then the iron: both pieces of it are gone, and with them the
    // means to take the offer again.
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_build_speed_10"); }));
    EXPECT_TRUE(journey.client.runUntil([] { return stock(1) == 0; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_running_oracle_masons_zeal"); }))
        << "the boost runs, and its offer waits for it to end";
    // The offer is held back by the running boost, and the count of boosts goes from 0 to 1. The
    // page has stayed open the whole time and has to show both changes.
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_masons_zeal", "disabled"));
    EXPECT_EQ(journey.screen.text("convert_running"), "Boosts of this kind running: 1 of 3");
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "item_convert_success";
    EXPECT_TRUE(toasted);

    // The gems' tab offers a sapphire for starshards that the player does not have.
    journey.screen.tap("convert_tab_oracle_gems");
    // Changing the tab replaces the list, so the button of the boost before has to be gone as well
    // as the new one there.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_btn_oracle_sapphire"); }));
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_sapphire", "disabled"));
    EXPECT_FALSE(journey.screen.isVisible("convert_btn_oracle_masons_zeal"));
    // The ore packs that it also takes are too few, and their row leads to where the store sells them.
    EXPECT_TRUE(journey.screen.hasClass("req_pi_ore_10k", "unmet"));
    // Short of the ore that it also takes, its row opens the store's ore packs; Back returns to the oracle.
    const std::string ore = "1." + std::to_string(StaticData::FetchByUID("cur_ore")->id());
    // Writes the stored amount as it stands, with no factor of 3600, so that the raw value read
    // from the saved player can later be put back unchanged.
    const auto setOre = [&](double amount) {
        journey.sandbox.setRecords(user, {{"CityResource", {{ore, {{"amount", amount}}}}}});
    };
    // Read from the sandbox's saved records before anything is changed. The player's ore has to
    // come back afterwards, since the next steps need the other condition of the offer to be the
    // one that is unmet.
    const double oreBefore = journey.sandbox.savedPlayer(user)["records"]["CityResource"][ore]["amount"].number();
    setOre(100);
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getResourceByUID("cur_ore") < 800; }));
    // The open page follows the city's stock as it changes.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("req_cur_ore", "unmet"); }));
    // The row is tapped only after it is marked as unmet, which is what makes it lead to the
    // store.
    journey.screen.tap("req_cur_ore");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_ore_10k"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(journey.screen.isOpen("favor_tableview_popup.rml"));
    journey.client.frames(3);
    shoot("oracle_ore_short");
    // The store may be left by one press or need more, so Back is pressed while its page is open,
    // four times at most, with time after each press for the page to close.
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("req_pi_ore_10k"); }));
    setOre(oreBefore);
    // The city must have the ore again and the page must have seen it, so that the packs are what
    // is left missing when their row is tapped.
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getResourceByUID("cur_ore") >= 800; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("req_cur_ore", "unmet"); }));
    journey.screen.tap("req_pi_ore_10k");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("on_get_more"); }));
    journey.screen.tap("on_get_more");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_ore_10k"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    shoot("oracle_ore_in_store");
    closeAllNavDocuments();

    // The same row's other button looks for the ore among the gold store's offers: the store's page for the item,
    // or, where the store searches its offers, the offers that hold ore, until the player asks for all of them.
    const auto askTheSales = [&] {
        // Goes from the city to the gold store by way of the temple, the gems' tab and the row of
        // the ore packs. It is called twice, before and after the search feature is turned on, and
        // starts from the temple's plot, so the city has to be the active scene.
        CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
        journey.client.frame();
        tapSlot(journey.client, kOracleSlot);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_tab_oracle_gems"); }))
            << testing::PrintToString(journey.screen.documents());
        journey.screen.tap("convert_tab_oracle_gems");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("req_pi_ore_10k"); }));
        journey.screen.tap("req_pi_ore_10k");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("on_sales"); }));
        journey.screen.tap("on_sales");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
            << testing::PrintToString(journey.screen.documents());
    };
    askTheSales();
    // Sale 9001 serves as the sign of an unfiltered store: here it is listed and no filter is
    // shown, and with the feature on it has to be missing.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }));
    EXPECT_FALSE(journey.screen.isVisible("store_filter"));
    // Back leaves the store for the oracle's page that the row was on (a first press may go to a popup that the
    // kingdom's events put up meanwhile), and from there to the city.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_tab_oracle_gems"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(journey.screen.isVisible("req_pi_ore_10k"));
    closeAllNavDocuments();
    // The second visit begins with the temple in the city, so the scene has to have changed back
    // before the feature is given and the walk is repeated.
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    give("GameFeatureCohort", {{"Global", record({{"StoreFrontSearchFeature", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("StoreFrontSearchFeature"); }));
    askTheSales();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("store_filter"); }));
    // One offer is left by the filter. The scene's parameters name the same sale that the list
    // then shows, 9003, so the store is also told where to scroll.
    EXPECT_EQ(journey.screen.text("store_filter_text"), "Offers that hold what you need: 1");
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9003);
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9003")); }));
    EXPECT_FALSE(journey.screen.find("sale_9001")) << "the store's giveaway holds no ore";
    journey.client.frames(3);
    shoot("store_sales_of_ore");
    journey.screen.tap("store_filter_clear");
    // Clearing the filter brings the other sale back without leaving the store, and the filter's
    // own line goes with it.
    EXPECT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }));
    EXPECT_FALSE(journey.screen.isVisible("store_filter"));
}

// A brew costs what its vial and its ingredient cost together: 300 alone and 400 with the
// ingredient, so the ingredient adds 100. The potion made is then looked for on a page opened
// anew.
TEST_F(CraftingJourney, AVialAndAnIngredientBrewAPotionAtTheirSummedPrice) {
    give("empirebonus", {{std::to_string(user), record({{"unlock_ingredient_slot", 1}})}});
    // The ingredient can be chosen once the player owns a slot for it. The wait is for that
    // number, so the page does not open with the slot still closed.
    ASSERT_TRUE(journey.client.runUntil([] { return CraftIngredient::GetOwnedIngredientSlots() == 1; }));
    pushDocument("crafting_potions.rml", Value::map());
    // The empty shelf is shown after the list of potions has been read, so this wait also covers
    // the server's answer. The texts of the vial can then be compared directly.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    EXPECT_EQ(journey.screen.text("vial_cost_1"), "300");
    journey.screen.tap("ingredient_1");
    EXPECT_EQ(journey.screen.text("vial_name_1"), "Burning Fury");
    EXPECT_EQ(journey.screen.text("vial_cost_1"), "400");

    // Read after the ingredient is chosen, so the price compared below is the 400 that the page
    // shows at the moment of the tap.
    const double before = coins();
    journey.screen.tap("brew_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("potion_1"); }));
    EXPECT_EQ(journey.screen.text("potion_name_1"), "Burning Fury");
    EXPECT_EQ(journey.screen.text("potion_count"), "1 of 12");
    EXPECT_FALSE(journey.screen.isVisible("no_potions"));
    // The charge has to match the shown sum. On failure the message gives the amount that was
    // really taken.
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 400; })) << before - coins();
    journey.client.frames(3);
    shoot("crafting_potions");

    // The list comes from the server each time the page opens.
    popDocument();
    // The page is closed and pushed again, and the potion has to be there with the same name,
    // which shows that it was kept by the server and not just drawn by the first page.
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("potion_1"); }));
    EXPECT_EQ(journey.screen.text("potion_name_1"), "Burning Fury");
}

/// A potion drunk from the shelf works on the city for its vial's time and the duration bonus, and holds the others
/// back until it wears off.
TEST_F(CraftingJourney, APotionDrunkFromTheShelfWorksOnTheCityUntilItWearsOff) {
    // The bonus is in seconds: 600 on top of the vial's 3,600 gives the 4,200 that the potion
    // lasts, and it is why the clock is later moved by 4,201.
    give("empirebonus",
         {{std::to_string(user), record({{"unlock_ingredient_slot", 1}, {"potion_duration_increase", 600}})}});
    // The city's alchemy lab stands dark while no potion works.
    give("building", {{"1." + std::to_string(kAlchemyLabSlot),
                       record({{"building_id", Building::GetByUID("building_c_alchemylab")->id()}, {"level", 1}})}});
    // The art is waited for before the lab is said to be dark. labShows() is also false when
    // nothing is drawn, so without this line the next check would pass too early.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(labArt()); }));
    EXPECT_FALSE(labShows("active_glow"));
    ASSERT_TRUE(journey.client.runUntil([] { return CraftIngredient::GetOwnedIngredientSlots() == 1; }));
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    journey.screen.tap("ingredient_1");
    journey.screen.tap("brew_1");
    // Two potions are brewed, each confirmed by the count before the next tap. The second is
    // needed to show that a running potion holds another one back.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "1 of 12"; }));
    journey.screen.tap("brew_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "2 of 12"; }));
    EXPECT_FALSE(journey.screen.isVisible("active_potion"));
    EXPECT_EQ(journey.screen.text("potion_categories_1"), "Attack") << "the vial's category";
    EXPECT_FALSE(journey.screen.hasClass("drink_1", "disabled"));

    journey.screen.tap("drink_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("active_potion"); }));
    EXPECT_EQ(journey.screen.text("active_potion_name"), "Burning Fury");
    // The running potion is read from the client's model and its length is taken from its own
    // start and end, which does not depend on how long the test has been waiting.
    const Ref<CityActivePotion> active = CityActivePotion::GetActivePotion();
    ASSERT_TRUE(active);
    EXPECT_NEAR(active->ends() - active->starts(), 3600 + 600, 0.5) << "the vial's hour and the bonus's ten minutes";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "1 of 12"; }));
    EXPECT_TRUE(journey.screen.isVisible("potion_1"));
    // The shelf closes up after the first potion is gone: the one that is left becomes potion_1,
    // and drink_1 now belongs to it. The disabled button below is therefore the second potion's.
    EXPECT_FALSE(journey.screen.find("potion_2")) << "the potion drunk has left the shelf";
    EXPECT_TRUE(journey.screen.hasClass("drink_1", "disabled"));
    journey.client.frames(3);
    shoot("crafting_potion_drunk");

    // While it works, a tap on the other potion sends nothing; the kingdom would refuse it too.
    journey.screen.tap("drink_1");
    journey.client.frames(5);
    // The count stays at one, which is the first drink. The saved shelf is checked too, so that
    // neither a request nor a change has slipped through.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/drink_potion"), 1);
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["potions"].size(), 1u);

    // Worn off, it leaves the city and the shelf offers the other potion again.
    journey.sandbox.advanceClock(4201);
    // The clock has been moved one second past the potion's 4,200. The open page has to drop it by
    // itself, the model has to agree, and the button of the other potion comes back.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("active_potion"); }));
    EXPECT_FALSE(CityActivePotion::GetActivePotion());
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("drink_1", "disabled"); }));
    journey.screen.tap("drink_1");
    // The last potion has been taken, so the shelf is empty and a potion is running at the same
    // time. That state is carried into the city for the lab's part.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("active_potion"); }));

    // Back in the city the alchemy lab glows while the potion works, and goes dark once it wears off.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    // The lab lights up for the second potion. Having seen it lit, the later check that it is dark
    // again speaks of a change and not of missing art.
    ASSERT_TRUE(journey.client.runUntil([] { return labShows("active_glow"); }));
    CityScene::GetInstance()->moveToTarget(kAlchemyLabSlot, 0);
    journey.client.frames(3);
    shoot("alchemy_lab_glowing");
    journey.sandbox.advanceClock(4201);
    ASSERT_TRUE(journey.client.runUntil([] { return !CityActivePotion::GetActivePotion(); }));
    EXPECT_TRUE(journey.client.runUntil([] { return !labShows("active_glow"); }));
    // A tap on the lab opens its page.
    Popup::CloseAll();
    // Popups are closed first, since one lying over the city would take the tap meant for the lab.
    tapSlot(journey.client, kAlchemyLabSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_alchemy_upgrade.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    shoot("alchemy_lab_page");
}

/// The potion shelf comes from the kingdom: when it cannot be read the page says so, and a tap asks again.
TEST_F(CraftingJourney, APotionShelfThatCannotBeReadSaysSoAndIsAskedForAgain) {
    // The failure has to be set up before the page is opened, as the page asks for the shelf on
    // opening. It applies to one request, so the retry is answered normally.
    journey.sandbox.fail({.match = "craftpotion/get_potions", .count = 1});
    pushDocument("crafting_potions.rml", Value::map());
    // Two signs of the same failure are waited for together: the note on the page and the general
    // error popup over it.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.isVisible("potions_unread") && journey.screen.isOpen("error_popup.rml"); }));
    // The sentence and its button are read as one text, so they stand without a space between
    // them.
    EXPECT_EQ(journey.screen.text("potions_unread"), "Your potions could not be read.Try again");
    EXPECT_FALSE(journey.screen.isVisible("no_potions")) << "an unread shelf is not an empty one";
    journey.client.frames(3);
    shoot("crafting_potions_unread");
    // The kingdom's refusal is told over the page as any is; once it is closed, the page's own button asks again.
    ASSERT_TRUE(journey.screen.isOpen("error_popup.rml"));
    Popup::CloseAll();
    // The button to try again lies under the popup, so the popup must be gone before the tap.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    journey.screen.tap("potions_retry_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    EXPECT_FALSE(journey.screen.isVisible("potions_unread"));
    EXPECT_EQ(journey.screen.text("potion_count"), "0 of 12");
    // Two requests in all: the one that failed and the one sent by the button. The page has not
    // asked again by itself.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/get_potions"), 2);
}

// Two reasons to refuse a brew, tested one after the other on the same page: no coins first, then
// a shelf that is full. Between them twelve potions are really brewed, one by one.
TEST_F(CraftingJourney, TooFewCoinsOrAFullPotionShelfBrewNothing) {
    // Short of the vial's 300 coins, no brew goes out until the coins are there.
    give("CityResource", {{"1.5", record({{"amount", 200 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return coins() < 300; }));
    pushDocument("crafting_potions.rml", Value::map());
    // The shelf is read first, so that the disabled button below is put down to the missing coins
    // and not to a page that is still loading.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_coins"); }));
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
    journey.screen.tap("brew_1");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/craft_potion"), 0);
    give("CityResource", {{"1.5", record({{"amount", 5000 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));
    EXPECT_FALSE(journey.screen.isVisible("shelf_full"));
    // Twelve brews at 300 coins take 3,600 of the 5,000, so at least 1,400 are left at the end.
    // The button that goes off after the twelfth can therefore not be waiting for coins.
    for (int brewed = 1; brewed <= 12; ++brewed) {
        ASSERT_FALSE(journey.screen.hasClass("brew_1", "disabled")) << brewed;
        journey.screen.tap("brew_1");
        const std::string count = std::to_string(brewed) + " of 12";
        // The count has to rise before the next tap, so each tap meets a page that has taken in
        // the potion before and knows its room and its price.
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == count; })) << count;
    }
    EXPECT_TRUE(journey.screen.isVisible("potion_12"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("shelf_full"); }));
    EXPECT_EQ(journey.screen.text("shelf_full"), "Your potion shelf is full.");
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
    journey.client.frames(3);
    shoot("crafting_potions_full");
    const double before = coins();
    journey.screen.tap("brew_1");
    journey.client.frames(5);
    // Still the twelve requests of the loop: the thirteenth tap sent nothing, and the balance is
    // the same as before it.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/craft_potion"), 12);
    EXPECT_EQ(coins(), before);
    // Opened again, the page reads the full shelf from the server and still holds the brew back.
    popDocument();
    pushDocument("crafting_potions.rml", Value::map());
    // The new page knows nothing of the brewing before it, so the full shelf that it shows comes
    // from the server's list.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("shelf_full"); }));
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
}

// Puts a core and a piece together and follows the result to the finished gear. The piece is taken
// out once and put back, which shows how the page's figures change with it.
TEST_F(CraftingJourney, ACoreAndAPieceForgeTimedCoreGearByTheHiddenRecipe) {
    giveStock({{16, 1}, {106, 1}});
    pushDocument("crafting_forge.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_16"); }));
    // No overview before a core has been chosen. With this seen first, its later appearance is the
    // effect of the taps.
    EXPECT_FALSE(journey.screen.isVisible("overview_panel"));
    journey.screen.tap("core_16");
    journey.screen.tap("piece_106");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    // A tap on a placed piece takes it out again, and the forge waits for one.
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << journey.screen.text("placed_1");
    journey.screen.tap("placed_1");
    // The first place is empty again and the forge cannot go, while the overview goes on showing
    // what the core gives alone: two days.
    EXPECT_EQ(journey.screen.text("placed_1"), "");
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_EQ(journey.screen.text("forge_lasts"), "2d") << "the tide core's own two days";
    journey.screen.tap("piece_106");
    // With the fang back the forge is ready, and the recipe that it completes lengthens the life
    // of the gear from two days to three.
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_EQ(journey.screen.text("forge_lasts"), "3d") << "the fang recipe's three days";
    EXPECT_EQ(journey.screen.text("core_name"), "Tidebreaker");
    EXPECT_NE(journey.screen.text("overview").find("Hidden recipe"), std::string::npos)
        << "the fang recipe of the tide core: " << journey.screen.text("overview");
    EXPECT_EQ(journey.screen.text("cost"), "2,600") << "the piece's 600 and the hidden recipe's 2,000";
    journey.client.frames(3);
    shoot("crafting_forge");

    const double before = coins();
    journey.screen.tap("forge_btn");
    // The forge's page closes after the tap, unlike the craft page, which stays and shows the job.
    // The job itself is then found under the city's id, as with an ordinary craft.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    const Ref<City> city = City::current();
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) != nullptr; }));
    // Kept for the finished gear, which is looked up by this slot after the job's record has gone.
    const int slot = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 2600; })) << before - coins();
    EXPECT_EQ(stock(16), 0);
    EXPECT_EQ(stock(106), 0);

    // The sandbox returns its new time, which is close to the moment when the job is finished. The
    // life of the gear is measured from it.
    const double finished = journey.sandbox.advanceClock(961);
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() == 6; }));
    EXPECT_TRUE(item(slot)->isCore());
    EXPECT_EQ(item(slot)->getName(), "Tidefang");
    // Three days are 3 x 86,400 = 259,200 seconds. A minute either way is allowed, since the
    // gear's time need not start at exactly the moment returned above.
    EXPECT_NEAR(item(slot)->number("self_destruct_ts"_k) - finished, 259'200, 60) << "as long as the page said";
    EXPECT_GT(item(slot)->getBenefits().at("troop_attack"), 0.02) << "the core, the piece and the recipe together";
    // The job's record goes once the gear is there. The same toast is expected as for an ordinary
    // piece.
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) == nullptr; }));
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "toasts_craft_complete_title";
    EXPECT_TRUE(toasted);
}

/// A core without a lifetime forges gear that never breaks, and such gear improves: the dawn core rises to the next
/// quality, becoming the core of that quality, and then climbs by stars, each step charged as the page shows.
TEST_F(CraftingJourney, ADawnCoreForgesLastingGearThatTheHallImprovesByQualityThenStars) {
    // The same hall as in the improvement test, at level 3, and 50,000 coins. They cover the 6,000
    // and the 16,000 of the two improvements as well as the forging before them.
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    give("CityResource", {{"1.5", record({{"amount", 50'000.0 * 3600}})}});
    giveStock({{25, 1}, {115, 1}});
    // The hall's bonus is waited for at the start, long before it is used. The steps offered on
    // the improve page depend on it, and that page is not opened until the end.
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getCityBonus("vip_instant_fusion_level") == 3; }));

    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("forge_core_btn"); }));
    journey.screen.tap("forge_core_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_25"); }));
    journey.screen.tap("core_25");
    journey.screen.tap("piece_115");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_EQ(journey.screen.text("core_name"), "Dawnplate");
    EXPECT_FALSE(journey.screen.isVisible("lasts_row")) << "the dawn core's gear never breaks";
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // The slot carries through the whole test: it finds the new gear, its cell in the hall's list
    // and the improved piece.
    const int slot = SyncedCrafting::Get(City::current()->id())->integer("slot_id"_k);
    journey.sandbox.advanceClock(301);
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() == 5; }));
    EXPECT_TRUE(item(slot)->isCore());
    // A break time of zero stands for gear that lasts, which agrees with the row for it being
    // hidden on the forge page.
    EXPECT_EQ(item(slot)->number("self_destruct_ts"_k), 0) << "no break time";
    EXPECT_TRUE(item(slot)->canImprove());
    // The value is rolled between 0.04 and 0.06, so its range is checked and the value itself
    // kept. The checks after the improvement are made against this roll and not against a fixed
    // number.
    const double health = item(slot)->getBenefits().at("troop_health");
    EXPECT_GE(health, 0.04 - 1e-9) << "within the dawn core's range";
    EXPECT_LE(health, 0.06 + 1e-9) << "within the dawn core's range";
    EXPECT_GT(item(slot)->getBenefits().at("troop_defense"), 0) << "the scale's share";
    // The piece's share is noted as well, because the change of core must leave it alone.
    const double defense = item(slot)->getBenefits().at("troop_defense");
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();

    // From the hall's improve row: the list holds the dawn gear, whose page leads to its improvement.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    // Taps the hall until its improve row shows, and just while nothing lies over the city. The
    // popups of the finished job were closed before, or the condition on their number could hold
    // the tap back.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("improve_gear_quality"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    journey.screen.tap("improve_gear_quality");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(std::to_string(slot)); }));
    journey.screen.tap(std::to_string(slot));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_FALSE(journey.screen.isVisible("item_breaks"));
    ASSERT_TRUE(journey.screen.isVisible("improve_btn"));
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("improve_gear.rml"); }));
    journey.client.frames(3);
    // The hall would allow three steps, as it does for the blade in the other test, but the
    // quality of a core goes up by one, so the cost is that of one step.
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 1") << "a core rises one quality at a time";
    EXPECT_EQ(journey.screen.text("costs"), "Silver6,000");
    EXPECT_NE(journey.screen.text("benefits").find("6%"), std::string::npos)
        << "the next quality's core: " << journey.screen.text("benefits");
    shoot("improve_core_quality");
    // Not constant, because the same variable is set again before the stars are bought. Each
    // charge is measured from the balance just before its own tap.
    double before = coins();
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->quality() == 6; }));
    // Improving the quality changes which core the gear is made of: from 25 to 26.
    EXPECT_EQ(item(slot)->item_id(), 26) << "the core of the legendary quality";
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 6'000; })) << before - coins();
    // The roll is moved with the core's range and not rolled again. A piece that rolled 0.05 now
    // gives 0.07, and the share of the piece placed with the core is the same as before.
    EXPECT_NEAR(item(slot)->getBenefits().at("troop_health"), health + 0.02, 1e-9) << "the roll keeps its place";
    EXPECT_NEAR(item(slot)->getBenefits().at("troop_defense"), defense, 1e-9) << "the scale's share stays";

    // At the legendary quality the core climbs its two stars at once.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("star_levels_panel"); }));
    // A second star and no third: this core has two, where the storm blade has three.
    EXPECT_TRUE(journey.screen.find("star_level_2"));
    EXPECT_FALSE(journey.screen.find("star_level_3"));
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 2");
    // Quality goes up one step at a time but the stars do not: both are bought in one tap for
    // 7,000 + 9,000. The star level is then 2 after that single request.
    EXPECT_EQ(journey.screen.text("costs"), "Silver16,000") << "7,000 and 9,000";
    before = coins();
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->getStarLevel() == 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 16'000; })) << before - coins();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("maxed_out_container"); }));
    EXPECT_FALSE(item(slot)->canImprove());
    // Measured from the first roll: 0.02 came with the new core and 0.02 with the stars, so a roll
    // of 0.05 ends at 0.09.
    EXPECT_NEAR(item(slot)->getResolvedStats().at("troop_health"), health + 0.02 + 0.02, 1e-6)
        << "the second star's stats count";
    EXPECT_FALSE(journey.screen.isVisible("costs_panel")) << "nothing is left to pay for";
    shoot("improve_core_stars");
}

/// The core forge follows what changes while it is open: a core that arrives is offered, the pieces placed before the
/// core stay in when it is chosen, and gear that takes the last slot holds the forge back.
TEST_F(CraftingJourney, TheCoreForgeFollowsTheStockAndTheGearSlotsWhileItIsOpen) {
    // One slot for gear, free at the start. The forge opens with a piece in stock and no core, and
    // what is missing or in the way then changes while it stays open.
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    giveStock({{106, 1}});
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 1; }));
    pushDocument("crafting_forge.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("piece_106"); }));
    // The page opens without a core and says so, but a piece can be placed already. The overview
    // stays away, as it depends on the core.
    EXPECT_TRUE(journey.screen.isVisible("no_cores"));
    journey.screen.tap("piece_106");
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << journey.screen.text("placed_1");
    EXPECT_FALSE(journey.screen.isVisible("overview_panel"));

    // The core arrives while the page is open. The fang already placed must outlive both this
    // update of the stock and the choice of the core after it.
    giveStock({{16, 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_16"); }));
    EXPECT_FALSE(journey.screen.isVisible("no_cores"));
    journey.screen.tap("core_16");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << "the fang stays in";
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_FALSE(journey.screen.isVisible("no_room"));

    giveItem(1, 4, 3);
    // The new piece takes the single slot, so the note appears and the button that was ready a
    // moment ago goes off, with no tap in between.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_room"); }));
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
}

/// The hero's helmet slot lists both helms the player holds; a tap on the second shows that one, and Equip puts that
/// one on the hero.
TEST_F(CraftingJourney, TheHelmetSlotsListShowsTheTappedHelmAndPutsThatOneOn) {
    // Two helms of the same recipe that differ in quality, 1 and 2, so the quality's name is
    // enough to tell them apart in the list.
    giveItem(1, 1, 1);
    giveItem(2, 1, 2);
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(2); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_more");
    journey.screen.tap("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    journey.screen.tap("slot_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("items/2"); }));
    // The list shows one helm's details on opening, and the test does not assume which. It keeps
    // the quality shown first and waits for another one after the tap.
    const std::string first = journey.screen.text("item_quality");
    journey.screen.tap("items/2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("item_quality") != first; }))
        << "the second helm shows";
    const std::string second = journey.screen.text("item_quality");
    shoot("hero_helm_list_second");
    journey.screen.tap("equip_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_list.rml"); }));
    // Which inventory slot the second entry belongs to is left open, so the worn helm is found by
    // its place on the hero: if it is not the one in slot 1 it must be the other, which the next
    // line checks.
    const Ref<EmpireCraftItem> worn = item(1)->equip_slot() == 1 ? item(1) : item(2);
    EXPECT_EQ(worn->equip_slot(), 1);
    // The tie between the list and the hero: the quality read from the list before the tap on
    // Equip has to be that of the helm now worn.
    EXPECT_EQ(worn->getQualityTypeName(), second) << "the tapped helm is worn";
    const Ref<EmpireCraftItem> other = worn == item(1) ? item(2) : item(1);
    // Slot 0 means not worn, so the helm that was shown first has been left in the inventory.
    EXPECT_EQ(other->equip_slot(), 0);
}

// Makes two swaps, there and back: the first is paid with a token that the player holds, the
// second with one bought in the same tap. Each is first refused once, by the server or for want of
// gold, and the test checks that a refusal costs nothing.
TEST_F(CraftingJourney, ASwapTokenFromTheItemPageTurnsAPieceIntoAnotherOfItsQuality) {
    // A fang and a tide core of the third quality, and one token.
    give("EmpireInventory", {{"4198", record({{"item_id", 4198}, {"item_count", 1}})}});
    // One core and one piece, both of the third quality. They are the two things that can be
    // given, and the core is there to show the case with nothing to take for it.
    giveStock({{13, 1}, {103, 1}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_craft_swap") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_items");
    journey.client.advance(0.5);
    journey.screen.tap("my_items_tab");
    journey.client.advance(0.5);
    journey.screen.tap("misc_tab");
    journey.client.advance(0.5);
    const std::string use = "use_btn_pi_craft_swap";
    // The items list has no cell for an entry out of view, so it is dragged until the token's
    // button exists: five drags towards the top, then up to fifteen the other way.
    for (int drag = 0; drag < 20 && !journey.screen.find(use); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    journey.screen.tap(use);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_cores_pieces.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("give_103"); }));
    EXPECT_EQ(journey.screen.text("swap_count"), "Swap tokens: 1");
    EXPECT_TRUE(journey.screen.isVisible("give_13"));
    EXPECT_FALSE(journey.screen.isVisible("take_panel"));
    // Nothing has been chosen yet, so there is nothing to take and the swap is off, although a
    // token is held.
    EXPECT_TRUE(journey.screen.hasClass("swap_btn", "disabled"));
    // The sample has one kind of core: nothing else comes at its quality.
    journey.screen.tap("give_13");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_panel"); }));
    // A choice without an answer: the panel opens but says that nothing can be taken, and the
    // button stays off.
    EXPECT_TRUE(journey.screen.isVisible("no_take"));
    EXPECT_TRUE(journey.screen.hasClass("swap_btn", "disabled"));
    // A fang turns into a scale of its own quality, never one of another.
    journey.screen.tap("give_103");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_113"); }));
    EXPECT_FALSE(journey.screen.isVisible("no_take"));
    // Neither the same fang nor the fang of the next quality may be on offer. They are looked up
    // and not just tested for visibility, so an entry that is hidden would fail the check too.
    EXPECT_FALSE(journey.screen.find("take_104"));
    EXPECT_FALSE(journey.screen.find("take_103"));
    journey.screen.tap("take_113");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_TRUE(journey.screen.hasClass("take_113", "selected"));
    EXPECT_EQ(journey.screen.text("swap_btn"), "Swap") << "the token held pays";
    journey.client.frames(3);
    shoot("crafting_swap");
    // A swap that the kingdom fails spends nothing and leaves the choice standing, so that the next tap sends it again.
    journey.sandbox.fail({.match = "craft_inventory/use_craft_swap", .count = 1});
    // The first of three taps on the same button. The failure was set up for one request, so the
    // next tap goes through with the choice untouched.
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    Popup::CloseAll();
    // The button comes back by itself after the failure, and the choice is still marked. Fang and
    // token are both still there.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_TRUE(journey.screen.hasClass("take_113", "selected"));
    EXPECT_EQ(stock(103), 1);
    EXPECT_EQ(owned("pi_craft_swap"), 1);
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(113) == 1 && stock(103) == 0; }));
    // Two requests: the failed one and the one that worked. The number is used again below to show
    // that a tap without gold sends none.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft_inventory/use_craft_swap"), 2);
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_craft_swap") == 0; }));
    // The scale is held now and nothing is chosen; without a token the swap buys one at the store's price.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("give_113"); }));
    EXPECT_FALSE(journey.screen.find("give_103"));
    EXPECT_FALSE(journey.screen.isVisible("take_panel"));
    EXPECT_EQ(journey.screen.text("swap_count"), "Swap tokens: 0");
    // The id is kept because the record of the user goes by it both as its owner and as its key.
    const auto userId = User::current()->id();
    // Sets the player's gold and waits for it, returning the result of the wait. The caller
    // asserts on it, so a value that does not arrive stops the test and not just this helper.
    const auto setFavor = [&](double favor) {
        journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", favor}}}}}});
        return journey.client.runUntil([&] { return User::current()->favor() == favor; });
    };
    // 150 gold is short of the token's price of 200. It is set before the choice is made, and the
    // button is still expected to be on: the lack is told after the tap.
    ASSERT_TRUE(setFavor(150));
    journey.screen.tap("give_113");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_103"); }));
    journey.screen.tap("take_103");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }))
        << "a token for sale makes the swap";
    EXPECT_NE(journey.screen.text("swap_btn").find("200"), std::string::npos) << journey.screen.text("swap_btn");
    // Short of the token's 200 gold, the page says so, spends nothing and lets the player try again.
    journey.screen.tap("swap_btn");
    // The refusal is a popup of the client. The count of requests further down has not moved, so
    // the server was not asked for this swap.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Not Enough Gold");
    journey.client.frames(3);
    shoot("crafting_swap_short_of_gold");
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft_inventory/use_craft_swap"), 2);
    EXPECT_EQ(stock(113), 1);
    EXPECT_EQ(User::current()->favor(), 150);
    // With the gold, the same tap buys the token and spends it on the swap.
    ASSERT_TRUE(setFavor(450));
    journey.screen.tap("swap_btn");
    // The swap goes the other way this time, from the scale back to the fang, so the stock ends as
    // it began.
    ASSERT_TRUE(journey.client.runUntil([] { return stock(103) == 1 && stock(113) == 0; }));
    EXPECT_EQ(stock(13), 1);
    // 450 - 200 = 250 gold, and no token is left over: the one bought was used in the same step.
    // The core has not been touched by either swap.
    ASSERT_TRUE(journey.client.runUntil([] { return User::current()->favor() == 250; })) << User::current()->favor();
    EXPECT_EQ(owned("pi_craft_swap"), 0) << "the bought token went on the swap";
}

// Gives a rival a piece of core gear through the sandbox, then walks over the world map to that
// rival's hero. It covers what is shown for gear that the player does not own, where buttons for
// changing it must be missing.
TEST_F(CraftingJourney, AnotherPlayersHeroShowsTheCoreGearItWearsAndTheGemsInIt) {
    journey.screen.tap("nav_scene");
    // Looks through the loaded tiles for a city that is not the player's own, and gives null while
    // there is none. Where the world does not exist yet an empty collection of the same type takes
    // its place; with several cities the last one found is used.
    const auto botCity = [] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        Ref<WorldMapTile> found;
        for (const auto& [id, tile] : world ? world->getWorldTiles() : decltype(world->getWorldTiles()){})
            if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::City &&
                tile->data.user_id() != User::current()->id())
                found = tile;
        return found;
    };
    // The map's scene has to be active and a rival's city loaded. Tiles arrive over time, so both
    // are asked again on each round.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && botCity(); }));
    // Kept from here on, so that the records, the move of the map and the tap all concern the same
    // city, even if more tiles are loaded in the meantime.
    const Ref<WorldMapTile> city = botCity();
    const std::int64_t bot = static_cast<std::int64_t>(city->data.user_id());
    const Value heroes = journey.sandbox.savedPlayer(bot)["records"]["hero"];
    // The rival needs a saved hero to wear the piece. The check comes before the loop, which would
    // otherwise leave the key empty.
    ASSERT_TRUE(heroes.isTable() && !heroes.empty());
    // The loop keeps the first key and passes over the rest. The key is then used on both sides of
    // the records below: the piece names the hero that wears it, and that hero's equipment names
    // the piece in its weapon place, so the two have to agree.
    std::string heroKey;
    for (const auto& [key, hero] : heroes.fields())
        heroKey = heroKey.empty() ? std::string(key) : heroKey;
    // The rival forged a tide core with a fang, set a ruby in it and wears it; it breaks in two days.
    journey.sandbox.setRecords(bot, {{"craftitem",
                                      {{"1", record({{"slot_id", 1},
                                                     {"item_id", 16},
                                                     {"craft_type", 1},
                                                     {"quality", 6},
                                                     {"piece1_id", 101},
                                                     {"gem1", 206},
                                                     {"equip_hero", Value(heroKey).integer()},
                                                     {"equip_slot", 4},
                                                     {"self_destruct_ts", serverTime() + 2 * 86400}})}}},
                                     {"hero", {{heroKey, record({{"equipment", {{"weapon", "1"}}}})}}}});
    const TileLocation place = city->data.location();
    // The map is moved to the city's own tile and given time, so that the tile lies on the screen
    // when it is tapped; the menu around the tile needs time of its own before its button can be
    // hit.
    WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    journey.client.advance(0.5);
    tapTile(journey.client, *city);
    journey.client.advance(1);
    tapRadialButton(journey.client, "Info");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("profile_public.rml"); }));
    journey.screen.tap("hero_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    // The page opens before the rival's hero has been read. A name in the heading shows that the
    // data has come, and the icons are looked at after that.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.text("hero_name").empty(); }));
    // The kingdom packs the rival's piece for the page: its weapon slot shows the core's gear, the others stay bare.
    ASSERT_TRUE(journey.client.runUntil([&] {
        // Icons are looked up inside their slot, since each slot has one by the same id. The
        // source of the picture tells which gear is shown.
        const Ref<rml::Element> icon = journey.screen.find("slot_4")->GetElementById("icon");
        return icon && icon->GetAttribute("src") == "core_tide_gear.svg";
    }));
    const Ref<rml::Element> helm = journey.screen.find("slot_1")->GetElementById("icon");
    EXPECT_NE(helm->GetAttribute("src"), "core_tide_gear.svg");
    journey.client.frames(3);
    shoot("other_hero_core_gear");
    // A tap shows what is in the piece: named by its fang, with the ruby in its first slot, and nothing to take out or
    // set, since it is not the player's.
    journey.screen.tap("slot_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_gem_viewer_popup.rml"); }));
    // The name carries the mark of the piece that was forged into the core, so it shows that the
    // viewer knows more of the rival's gear than its core.
    EXPECT_EQ(journey.screen.text("item_name"), "Fanged Tidebreaker");
    EXPECT_EQ(journey.screen.text("gem_row_1").rfind("Ruby (level 6)", 0), 0) << journey.screen.text("gem_row_1");
    // No button to take the ruby out and none to fill the second socket: the same viewer offers
    // both for the player's own gear in the tests above.
    EXPECT_FALSE(journey.screen.find("gem_remove_1"));
    EXPECT_FALSE(journey.screen.find("gem_socket_2"));
    // Its open slot is drawn bare, without the sign that offers to fill it.
    const auto rowIcon = [&](const std::string& row) {
        // Gives the source of the first picture in a row, or an empty text if the row or a picture
        // is missing, so a missing row fails the comparison instead of being read through.
        const Ref<rml::Element> found = journey.screen.find(row);
        const auto icons = found ? found->GetElementsByTagName("img") : std::vector<Ref<rml::Element>>();
        return icons.empty() ? std::string() : icons.front()->GetAttribute("src");
    };
    EXPECT_EQ(rowIcon("gem_row_2"), "gem_slot_bare.png");
    journey.client.frames(3);
    shoot("other_hero_gems");
}

/// The frost core belongs to the frost set, and the set keeps the rime piece out. From the hall the player forges the
/// core: the rime placed before the core is taken out once the core is chosen and cannot go in again, while a tusk
/// brings the core's hidden recipe into the stats. The gear that comes of it leads to its set's page, which shows the
/// frost set's refinement.
TEST_F(CraftingJourney, ASetsCoreForgesWithoutThePieceThatTheSetKeepsOutAndItsGearShowsTheSetsRefinement) {
    // The hall at level 3 serves as the way to the forge here: the craft page is opened from the
    // hall's row and not pushed by the test.
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    // A core of the set and two pieces, one that it takes and one that its set keeps out, each in
    // a single copy, so what is used and what stays can be read from the stock.
    giveStock({{36, 1}, {126, 1}, {136, 1}});
    // Waits for the level and not just for a building on the plot. The page of the hall is opened
    // soon after, and its rows have to be those of level 3.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<SyncedBuilding> hall = City::current()->getBuildingAtSlot(kHallSlot);
        return hall && hall->getLevel() == 3;
    }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    // Taps the hall until the row for crafting shows, on the same conditions as in the other
    // tests: the city is active, no popup is up and the hall's page is not open.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("craft_gear"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    journey.screen.tap("craft_gear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("forge_core_btn"); }));
    journey.screen.tap("forge_core_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_36"); }));

    // Before a core is chosen the rime goes in like any piece; the frost core takes it out again.
    journey.screen.tap("piece_136");
    // The rime is seen in its place first, so that the empty place after the choice of the core is
    // known to be the core's doing.
    EXPECT_NE(journey.screen.text("placed_1").find("Rime"), std::string::npos) << journey.screen.text("placed_1");
    journey.screen.tap("core_36");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_EQ(journey.screen.text("core_name"), "Frostcrown");
    // The place has been emptied, and the two pieces are marked differently: the rime cannot be
    // used with this core and the tusk can. A second tap on the rime therefore changes nothing.
    EXPECT_EQ(journey.screen.text("placed_1"), "") << "the frost set keeps the rime out";
    EXPECT_TRUE(journey.screen.hasClass("piece_136", "disabled_item"));
    EXPECT_FALSE(journey.screen.hasClass("piece_126", "disabled_item"));
    journey.screen.tap("piece_136");
    EXPECT_EQ(journey.screen.text("placed_1"), "") << "nor does it go in again";
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));

    // The tusk brings the hidden recipe: its row comes first, without its value.
    journey.screen.tap("piece_126");
    EXPECT_NE(journey.screen.text("placed_1").find("Tusk"), std::string::npos) << journey.screen.text("placed_1");
    // The tusk has gone into the first place, which the rime had left, and the second is empty.
    // One piece is enough for the forge, as the button below shows.
    EXPECT_EQ(journey.screen.text("placed_2"), "");
    // The text is read once so that both checks see the same state. The question mark after the
    // heading is part of the check: the page announces the recipe without its value.
    const std::string overview = journey.screen.text("overview");
    EXPECT_EQ(overview.rfind("Hidden recipe?", 0), 0) << overview;
    EXPECT_NE(overview.find("Troop defence"), std::string::npos) << overview;
    EXPECT_EQ(journey.screen.text("cost"), "2,100") << "the tusk's 600 and the hidden recipe's 1,500";
    EXPECT_EQ(journey.screen.text("forge_lasts"), "2d");
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    journey.client.frames(3);
    shoot("crafting_forge_set_core");

    const double before = coins();
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    // Kept as text, because it serves as a key in the saved records; it is turned back into a
    // number where the client's item is asked for.
    const std::string slot = std::to_string(SyncedCrafting::Get(City::current()->id())->integer("slot_id"_k));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 2100; })) << before - coins();
    // The core and the tusk are spent and the rime is not, though it had been placed for a time.
    // Taking a piece out must also take it out of what the forge sends.
    EXPECT_EQ(stock(36), 0);
    EXPECT_EQ(stock(126), 0);
    EXPECT_EQ(stock(136), 1) << "the rime stays with the player";

    journey.sandbox.advanceClock(961);
    ASSERT_TRUE(
        journey.client.runUntil([&] { return item(std::stoi(slot)) && item(std::stoi(slot))->quality() == 6; }));
    EXPECT_EQ(item(std::stoi(slot))->getName(), "Tuskcrown");
    // Filled inside the condition below and used after it, so that the fields are checked on the
    // very record that satisfied the wait.
    Value gear;
    // The saved player is read from the sandbox, not from the client, as the fields that follow
    // are not shown on a page. A missing record has no quality of 6, so the wait simply goes on.
    ASSERT_TRUE(journey.client.runUntil([&] {
        gear = journey.sandbox.savedPlayer(user)["records"]["craftitem"][Key(slot)];
        return gear["quality"].integer() == 6;
    }));
    EXPECT_EQ(gear["item_id"].integer(), 36);
    // The record shows what was made of what: the core as the item, the recipe that the tusk
    // brought, and the tusk as the single piece, with no entry for a second one.
    EXPECT_EQ(gear["craft_type"].integer(), 1);
    EXPECT_EQ(gear["hidden_recipe_id"].integer(), 3);
    EXPECT_EQ(gear["piece1_id"].integer(), 126);
    EXPECT_FALSE(gear["piece2_id"].isPresent());
    EXPECT_GT(gear["self_destruct_ts"].number(), 0);

    // The gear's own page leads to its set: the frost set, not yet refined.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("equipment_btn"); }));
    journey.screen.tap("equipment_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); }));
    journey.screen.tap("1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Tuskcrown");
    // The gear comes from a core and not from a recipe of the set, and still its page has to offer
    // the way to the set.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("set_btn"); }));
    journey.screen.tap("set_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("set_name"), "Frost set");
    EXPECT_NE(journey.screen.text("items").find("Frostcrown"), std::string::npos) << journey.screen.text("items");
    ASSERT_TRUE(journey.screen.isVisible("level_panel"));
    // The set starts unrefined, with 0 of the 150 that its first level takes. The panel must be
    // there even so, since this player has not given the set any experience.
    EXPECT_EQ(journey.screen.text("level_value"), "Refinement 0");
    EXPECT_EQ(journey.screen.text("level_text"), "0 / 150");
    journey.client.frames(3);
    shoot("set_details_frost");
}

} // namespace

} // namespace veldrane
