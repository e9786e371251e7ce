/*
 * Plays item purchases, uses, bulk openings and searches through a client session that runs
 * against a sandboxed kingdom, and checks both the screen and the player's synced state. The
 * fixture brings a session into the game before each test body starts. A step begins with a call
 * into a game class, a tap or a record written to the sandbox. The test then runs the client until
 * the expected state arrives, because an answer takes frames to come back. Within a test the steps
 * build on one another, so their order matters.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/Subtree.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/cells/DonateAllUseAllUtils.h"
#include "game/items/currency/Currency.h"
#include "platform/app/ServerTime.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

class ItemJourney : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can take a player in
    // the game for granted.
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    // The uid has to be one that the catalogue knows, since the lookup's result is dereferenced at
    // once.
    static const FavorItem& item(std::string_view uid) { return *FavorItem::GetByUID(uid); }

    /// Uses an owned item, with those taps, and waits until it has left the inventory.
    bool use(std::string_view uid, const Value& context = {}, const std::vector<std::string>& taps = {}) {
        // Read before the request goes out: with 3 owned, the wait below ends at exactly 2.
        const double before = item(uid).getCount();
        ItemUse::requestUse(item(uid).id(), false, {.context = context});
        // The client gets a frame to act on the request before the first tap looks for its button.
        journey.client.frame();
        for (const std::string& id : taps)
            journey.screen.tap(id);
        // False means that the count never came to one less, so callers assert on the result. The
        // test is for equality: an item that vanished twice, or came back out of its own chest,
        // would not pass.
        return journey.client.runUntil([&] { return item(uid).getCount() == before - 1; });
    }

    Journey journey;
};

// One player goes through every step, so what an earlier step used, won or started is still there
// for the later ones.
TEST_F(ItemJourney, ANewPlayerBuysItemsAndUsesEachKind) {
    const auto gold = User::current()->favor();
    const double owned = item("pi_speedup_5m").getCount();
    ItemPurchase::purchaseItem(item("pi_speedup_5m").id(), {.count = 2});
    ASSERT_TRUE(journey.client.runUntil([&] { return item("pi_speedup_5m").getCount() == owned + 2; }));
    // Two speed-ups at 40 gold each.
    EXPECT_EQ(User::current()->favor(), gold - 80);

    const double ore = Currency::GetByUID("cur_ore")->getCount();
    ASSERT_TRUE(use("pi_ore_10k"));
    // There is no further wait here: the ore has to be credited by the time the pack has left the
    // inventory.
    EXPECT_EQ(Currency::GetByUID("cur_ore")->getCount(), ore + 10'000);

    ASSERT_TRUE(use("pi_truce_8h"));
    EXPECT_TRUE(Buff::HasActiveBuff("buff_truce"));
    ASSERT_TRUE(use("pi_build_boost_10"));
    // A build boost is already running, so this use needs an extra tap on "ok". Afterwards the
    // weaker buff must be gone, which shows that the boosts replace each other and do not add up.
    ASSERT_TRUE(use("pi_build_boost_25", {}, {"ok"}));
    EXPECT_FALSE(Buff::HasActiveBuff("buff_build_speed_10"));

    ASSERT_TRUE(use("pi_lucky_chest"));
    EXPECT_EQ(journey.screen.childTexts("rows").size(), 1u);
    journey.screen.tap("ok");
    // This chest lets the player choose: the first tap picks the ore pack's row, the second
    // confirms it.
    ASSERT_TRUE(use("pi_quartermasters_chest", {}, {"row_pi_ore_10k", "ok"}));
    // An absolute count, not a difference: it relies on the ore pack used near the start of this
    // test. Without that step there would be one more.
    EXPECT_EQ(item("pi_ore_10k").getCount(), 1);

    NetController::GetInstance().netRequest({.controller = "city", .action = "upgrade", .params = {{"slot_id", 1}}});
    // The speed-up needs a running upgrade to work on, so the test waits until the building has an
    // end time.
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedBuilding::Get(1, 1)->ends().has_value(); }));
    ASSERT_TRUE(use("pi_speedup_60m", {{"speedup_type", "Building"}, {"speedup_target", 1}}));
    // The hour covers all that was left of the upgrade, so the new level is there as soon as the
    // item is spent.
    EXPECT_EQ(SyncedBuilding::Get(1, 1)->getLevel(), 2);

    // Remembered before the move, as slot 21 no longer tells afterwards what stood there.
    const int farm = SyncedBuilding::Get(1, 21)->building_id();
    ASSERT_TRUE(use("pi_building_move", {{"this_slot", 21}, {"other_slot", 25}}));
    EXPECT_EQ(SyncedBuilding::Get(1, 25)->building_id(), farm);
}

/// The merchants' favour, a boost from the bag, lowers the gold price of speed-ups: the shop asks less for them while
/// it runs, and the kingdom charges that price. A speed-up of a tier of its own is not among those that it names.
TEST_F(ItemJourney, TheMerchantsFavourLowersTheGoldPriceOfSpeedUpsInTheShopAndAtTheKingdom) {
    const FavorItem& favour = item("pi_merchant_favour");
    // The boost is put straight into the sandbox's inventory records. The client learns of it a
    // little later, hence the wait for a count of 1.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(favour.id()), {{"item_id", favour.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return favour.getCount() == 1; }));
    const auto price = [&](std::string_view uid) { return journey.screen.text("button_" + std::string(uid)); };
    // Each tap brings up the next button, so every one is awaited before it is tapped.
    for (const char* id : {"nav_items", "shop_tab", "speed_up_tab"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id;
        journey.screen.tap(id);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_speedup_5m"); }));
    // The undiscounted price comes first, as proof that the later 32 is the boost's doing.
    EXPECT_NE(price("pi_speedup_5m").find("40"), std::string::npos) << price("pi_speedup_5m");

    for (const char* id : {"my_items_tab", "misc_tab"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id;
        journey.screen.tap(id);
    }
    // The list makes cells only for the rows in view: the player scrolls down to the boost.
    const std::string use = "use_btn_" + favour.uid();
    // At most 20 drags, so a boost that is missing from the list ends in the failed assertion
    // below and not in an endless loop.
    for (int drag = 0; drag < 20 && !journey.screen.isVisible(use); ++drag) {
        journey.screen.drag("store_table", {0, -300.0f});
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(use); }));
    journey.screen.tap(use);
    ASSERT_TRUE(journey.client.runUntil([&] { return favour.getCount() == 0; })) << "the boost is used";
    // Awaited apart from the item's count, because the prices below depend on the bonus and not on
    // the item being gone.
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getCityBonus("speedup_gold_discount") > 0; }))
        << "the kingdom counts the boost's bonus";

    journey.screen.tap("shop_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("speed_up_tab"); }));
    journey.screen.tap("speed_up_tab");
    // 40 less a fifth is 32.
    ASSERT_TRUE(journey.client.runUntil([&] { return price("pi_speedup_5m").find("32") != std::string::npos; }))
        << "a fifth off: " << price("pi_speedup_5m");
    EXPECT_NE(price("pi_speedup_1m").find("8"), std::string::npos) << price("pi_speedup_1m");
    // 300 less a fifth is 240. The siege speed-up below stays at 400, where the same discount
    // would have made it 320.
    EXPECT_EQ(item("pi_speedup_60m").getCosts().at("cur_favor"), 240);
    EXPECT_EQ(item("pi_siege_speedup_60m").getCosts().at("cur_favor"), 400) << "a tier of its own keeps its price";
    journey.client.frames(3);
    journey.screen.shoot("shop_speedup_discount");

    const auto gold = User::current()->favor();
    const double owned = item("pi_speedup_5m").getCount();
    ItemPurchase::purchaseItem(item("pi_speedup_5m").id(), {.count = 2});
    ASSERT_TRUE(journey.client.runUntil([&] { return item("pi_speedup_5m").getCount() == owned + 2; }));
    // Two at 32 make 64, against 80 without the boost. This checks the charge itself, which the
    // shop's label alone cannot show.
    EXPECT_EQ(User::current()->favor(), gold - 64) << "the kingdom charges the lowered price";
}

TEST_F(ItemJourney, ManyItemsGoAtOnce) {
    // A bare page stands in for the item screen: it carries the ids of the two buttons, and the
    // favor type that limits the bulk use to ore.
    const auto page =
        journey.screen.openMarkup("<div id='use_all'/><div id='open_all_chests_btn'/>", {{"favor_type", "Ore"}});
    const double ore = Currency::GetByUID("cur_ore")->getCount();
    DonateAllUseAllUtils::useAll(*page, "use_all");
    journey.client.frame();
    journey.screen.tap("button_1");
    ASSERT_TRUE(journey.client.runUntil([] { return item("pi_ore_10k").getCount() == 0; }));
    // At least one pack's worth, as the number of packs owned is not fixed here.
    EXPECT_GE(Currency::GetByUID("cur_ore")->getCount(), ore + 10'000);
    // The food packs are untouched: only the page's own kind was used.
    EXPECT_GT(item("pi_food_10k").getCount(), 0);

    Subtree buttons(page);
    OpenAllChestsUtils::openAllChests(buttons);
    journey.client.frame();
    // This "ok" confirms the opening, while the one further down closes the popup with the
    // results.
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(item("pi_lucky_chest").getCount(), 0);
    journey.screen.tap("ok");

    ASSERT_TRUE(use("pi_settlers_chest"));
    // One row for each entry of the chest's contents, whereas the lucky chest in the first test
    // shows a single row.
    EXPECT_EQ(journey.screen.childTexts("rows").size(), item("pi_settlers_chest").contents().size());
}

TEST_F(ItemJourney, AVipOpensAllChestsOfAKindAtOnceFromMyItemsAndTheSearchFindsWhatTheShopSellsByName) {
    const double now = serverTime();
    // The subscription starts at the server's present time and runs for 86,400 seconds, one day,
    // so it stays active throughout the test.
    journey.sandbox.setRecords(User::current()->id(), {{"UserVip",
                                                        {{"1",
                                                          {{"vip_level", 3},
                                                           {"vip_points", 600},
                                                           {"vip_subscription_starts", now},
                                                           {"vip_subscription_expires", now + 86'400}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));
    const double chests = item("pi_lucky_chest").getCount();
    // With a single chest, opening all would look the same as opening one.
    ASSERT_GE(chests, 2);

    for (const char* id : {"nav_items", "my_items_tab", "treasures_tab_btn", "use_btn_pi_lucky_chest"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id;
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_vip"); }));
    // The button names the whole stock, formatted as the client formats numbers: two chests give
    // "Open 2".
    EXPECT_EQ(journey.screen.text("use_vip"), "Open " + NumberFormatter::localize(chests));
    EXPECT_FALSE(journey.screen.isVisible("use_item")) << "the player has no chest opener";
    journey.screen.tap("use_vip");
    ASSERT_TRUE(journey.client.runUntil([] { return item("pi_lucky_chest").getCount() == 0; }));
    // One popup tells what all of them held.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    journey.client.frames(3);
    journey.screen.shoot("vip_open_all");
    journey.screen.tap("ok");

    // The bonus that opens the store's search adds its tab, where typed text finds what the shop sells by name. Where
    // the recently-bought search is open too, the search of the player's own items gets a second tab for it.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"RecentlyBoughtSearchFeature", now}}}}}});
    // The feature is awaited before the bonus is granted, so both are in place when the search of
    // the player's own items is opened later.
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("RecentlyBoughtSearchFeature"); }));
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"empirebonus", {{std::to_string(User::current()->id()), {{"item_store_search_bonus", 1}}}}}});
    journey.screen.tap("shop_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("search_tab"); }));
    journey.screen.tap("search_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("search_text"); }));
    journey.screen.type("search_text", "ore");
    // The ore pack may be in view before the filter has worked, so the wait also asks for the wood
    // and food packs to be gone.
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("button_pi_ore_10k") && !journey.screen.isVisible("button_pi_wood_1k") &&
               !journey.screen.isVisible("button_pi_food_1k");
    })) << "only the ore packs";
    journey.client.frames(3);
    journey.screen.shoot("store_search");
    EXPECT_FALSE(journey.screen.isVisible("recently_bought_tab")) << "the shop's search finds; it keeps no purchases";

    // The search of the player's own items offers Find and Recently bought. Find finds an owned item by its name;
    // Recently bought asks the store for the player's purchases again and keeps, of what the text finds, the items
    // bought through the store: none were.
    const FavorItem& owned = item("pi_speedup_1m");
    ASSERT_GT(owned.getCount(), 0) << "the player starts with speed-ups of a minute";
    // The names of the item cells on screen.
    const auto shows = [&](const FavorItem& wanted) {
        // Cells are matched by their displayed name, and only visible ones count, so an item that
        // the filter hides is not found.
        for (const Ref<rml::Element>& name : journey.screen.visibleWithClass("bold"))
            if (name->GetInnerText() == wanted.localizedName())
                return true;
        return false;
    };
    journey.screen.tap("my_items_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("search_tab"); }));
    journey.screen.tap("search_tab");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("search_item_tab") && journey.screen.isVisible("recently_bought_tab");
    }));
    EXPECT_TRUE(journey.screen.hasClass("search_item_tab", "selected")) << "Find comes first";
    journey.screen.type("search_text", "1 Minute Speed");
    ASSERT_TRUE(journey.client.runUntil([&] { return shows(owned); }));
    const auto refreshes = [] {
        // The service keeps a list of its calls, so earlier refreshes are in it too. The test
        // therefore compares the count before and after the tap.
        return std::ranges::count(platform::PurchaseService::GetInstance().calls(),
                                  platform::ServiceCall{"refreshRecentPurchases", {"plain"}});
    };
    const auto refreshesBefore = refreshes();
    journey.screen.tap("recently_bought_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("recently_bought_tab", "selected"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return refreshes() > refreshesBefore; }))
        << "the store is asked for the purchases again";
    // The typed text still matches this item, so its disappearance is due to the purchase filter
    // alone.
    EXPECT_TRUE(journey.client.runUntil([&] { return !shows(owned); })) << "owned, but not bought through the store";
    journey.client.frames(3);
    journey.screen.shoot("store_recently_bought");
    journey.screen.tap("shop_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("search_text"); }))
        << "the shop's search";

    // Once the bonus is gone, so is the tab: the shop shows its categories again.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"empirebonus", {{std::to_string(User::current()->id()), {{"item_store_search_bonus", 0}}}}}});
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("search_tab"); }));
    // Read without a wait: the shop has to be back on its first list by the time the search tab is
    // gone.
    EXPECT_TRUE(journey.screen.isVisible("button_pi_food_1k")) << "back on the shop's first list";
    journey.screen.tap("speed_up_tab");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_speedup_1m"); }))
        << "the shop's own lists";
}

} // namespace
} // namespace veldrane
