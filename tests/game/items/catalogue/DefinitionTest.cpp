/*
 * Tests how items are looked up, sorted, filtered and offered, mostly by calling the catalogue's
 * functions directly and comparing lists of ids. Ids follow the order in which a test adds its
 * items, so an expected list such as 3, 1 reads as the third item before the first. Several tests
 * change a constant or a feature halfway and ask again, which also shows that the answer follows
 * the change. The last test leaves the fixture aside and checks the sample content itself.
 */
#include "CatalogueFixture.h"

#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"

namespace veldrane {
namespace {

using ItemDefinition = CatalogueFixture;
using Ids = std::vector<int>;

TEST_F(ItemDefinition, LookupsFollowTheSheet) {
    addItem("SpeedUp", {{"value", 600}});
    addItem("SpeedUp", {{"value", 60}, {"item_tier", "tier_2"}});
    // Asked once before the third item exists, so that a list kept from this call would show up as
    // stale below. Item 2 is left out because it has a tier.
    EXPECT_EQ(ids(FavorItem::GetByTypeAndTierSorted("SpeedUp", "")), Ids({1}));
    addItem("SpeedUp", {{"value", 30}});
    EXPECT_EQ(ids(FavorItem::GetByType("SpeedUp")), Ids({1, 2, 3}));
    EXPECT_EQ(ids(FavorItem::GetByTypeAndTierSorted("SpeedUp", "")), Ids({3, 1}));
    EXPECT_TRUE(FavorItem::GetByType("Recall").empty());
}

TEST_F(ItemDefinition, SpeedupsSortByValueAndBoostsByPriority) {
    // The two speedups have priorities opposite to their values, so the order shows which of the
    // two decides.
    addItem("SpeedUp", {{"category", "SpeedUp"}, {"value", 3600}, {"priority", 1}});
    addItem("SpeedUp", {{"category", "SpeedUp"}, {"value", 60}, {"priority", 2}});
    addItem("Attack", {{"value", 1}, {"priority", 2}});
    addItem("Attack", {{"value", 9}, {"priority", 1}});
    addItem("Attack", {{"value", 9}, {"priority", 1}, {"release", 5}});
    const auto sorted = [](bool reversed) {
        ItemList items = FavorItem::GetAll();
        stableSort(items, ItemOrder::sortFunction(reversed));
        return ids(items);
    };
    // Boosts come first, by rising priority, with the item that has a release ahead of its equal.
    // The speedups follow by rising value, 60 before 3600.
    EXPECT_EQ(sorted(false), Ids({5, 4, 3, 2, 1}));
    // Reversing turns the speedups round and leaves the boosts as they were.
    EXPECT_EQ(sorted(true), Ids({5, 4, 3, 1, 2}));
    setConstant("MISC", "ITEM_DISPLAY_ORDER", "1");
    // With the constant set, the boost of priority 2 moves ahead of those of priority 1.
    EXPECT_EQ(sorted(false), Ids({3, 5, 4, 2, 1}));
    // An order of -1 lifts the whole speedup group above the boosts, which have no row; the order
    // inside each group stays.
    defineRow("FIDisplayOrder", {{"id", 1}, {"category", "SpeedUp"}, {"type", "SpeedUp"}, {"order", -1}});
    EXPECT_EQ(sorted(false), Ids({2, 1, 3, 5, 4}));
}

TEST_F(ItemDefinition, FiltersKeepWhatCoversTheNeed) {
    // Items 1 to 4 are worth 3600, 60, 900 and 300, and the player owns one of the first.
    for (const int value : {3600, 60, 900, 300})
        addItem("SpeedUp", {{"value", value}}, value == 3600);
    const ItemList all = FavorItem::GetAll();
    // For a need of 300 this keeps 60 and 300, and also the 3600 that is owned, but not the
    // unowned 900.
    EXPECT_EQ(ids(ItemOrder::filterList(all, 300)), Ids({2, 4, 1}));
    // Nothing is worth exactly 500, so the list runs up to the first value above it, 900.
    EXPECT_EQ(ids(ItemOrder::filterUpperBound(all, 500)), Ids({2, 4, 3}));
    EXPECT_EQ(ids(ItemOrder::filterNoLessThan(all, 300)), Ids({1, 3, 4}));
    // Without a need the list comes back unchanged.
    EXPECT_EQ(ItemOrder::filterList(all, {}), all);
}

TEST_F(ItemDefinition, HigherTiersAreSoldBehindTheirGate) {
    defineRow("ItemTierData", {{"id", 2}, {"uid", "tier_2"}, {"tier", 2}});
    const FavorItem& item = addItem("SpeedUp", {{"category", "SpeedUp"}, {"item_tier", "tier_2"}});
    EXPECT_TRUE(item.isPurchasable());
    // The tier does not matter until this constant is set; from then on the feature named after
    // the tier must be on.
    setConstant("PROVINCE", "DISABLE_ITEM_PURCHASE_BY_TIER", "1");
    EXPECT_FALSE(item.isPurchasable());
    setFeature("InstantPurchasableByTier_2");
    EXPECT_TRUE(item.isPurchasable());
    EXPECT_FALSE(ItemTierData::IsInstantCompletable(ItemTierData::Get(2), 1));
}

TEST_F(ItemDefinition, AShopOffersWhatIsSoldOrOwned) {
    addItem("Recall");
    addItem("Recall", {{"purchasable", false}});
    addItem("Recall", {{"purchasable", false}}, 1);
    addItem("Recall", {{"store", "alliance"}});
    addItem("Recall", {{"sub_type", "AllMarch"}});
    // Item 2 is neither sold nor owned, and item 5 has a sub-type while the empty one was asked
    // for. Item 3 is not for sale but stays because one is owned.
    EXPECT_EQ(ids(ItemShop::GetItemsToShop({.favor_type = "Recall", .favor_sub_type = ""})), Ids({1, 3, 4}));
    // No item is sold in this store, so the owned one is all that is left.
    EXPECT_EQ(ids(ItemShop::GetItemsToShop({.favor_type = "Recall", .store = "blackmarket"})), Ids({3}));

    // A random chest is offered under the display type that says what it holds as well as under its type; no other
    // kind of item is offered by its display type.
    addItem("RandomChest", {{"display_type", "RandomGemChest"}});
    addItem("RandomChest");
    addItem("XP", {{"display_type", "RandomGemChest"}});
    EXPECT_EQ(ids(ItemShop::GetItemsToShop({.favor_type = "RandomGemChest"})), Ids({6}));
    EXPECT_EQ(ids(ItemShop::GetItemsToShop({.favor_type = "RandomChest"})), Ids({6, 7}));

    ItemShop::PopupItemShop({.favor_type = "Recall", .buffs_only = true});
    client.frame();
    EXPECT_EQ(screen.text("description"), "There is no Item 1 to be had.");
}

TEST_F(ItemDefinition, TheBestOpenerWastesLeast) {
    for (const int value : {5000, 100, 4000, 200, 0})
        addItem("ChestOpener", {{"value", value}}, 1);
    // Would fit 3999 exactly, but none is owned, so the opener of 4000 must win.
    addItem("ChestOpener", {{"value", 3999}});
    EXPECT_EQ(ChestOpening::BestChestOpener(3999)->value, 4000);
    // None covers 9000, so the largest one is taken.
    EXPECT_EQ(ChestOpening::BestChestOpener(9000)->value, 5000);

    const int chest = addItem("RandomChest", {{"category", "Treasures"}}).id();
    EXPECT_FALSE(ChestOpening::canOpenMany("Treasures", chest, 2));
    setFeature("OpenMultipleChestFeature");
    EXPECT_TRUE(ChestOpening::canOpenMany("Treasures", chest, 2));
    // A single chest is not "many", even with the feature on.
    EXPECT_FALSE(ChestOpening::canOpenMany("Treasures", chest, 1));
    // The slider takes over from the button that opens many, so the two are not offered together.
    setFeature("SliderFeature");
    EXPECT_FALSE(ChestOpening::canOpenMany("Treasures", chest, 2));
    EXPECT_TRUE(ChestOpening::needToShowSliderForItem(chest));
}

TEST_F(ItemDefinition, NoMoreAreUsableThanCoverTheTime) {
    using FavorTableViewPopupVariant::GetNumberOfItemsUseable;
    const int hour = addItem("SpeedUp", {{"value", 3600}}, 5e9).id();
    const int worthless = addItem("SpeedUp", {{"value", 0}}, 3).id();
    // One hour does not cover 5000 seconds, so the count is rounded up to 2.
    EXPECT_EQ(GetNumberOfItemsUseable(hour, 5000, true), 2);
    // The time would take far more than the 5 billion owned, so the owned count is the limit; it
    // does not fit in 32 bits.
    EXPECT_EQ(GetNumberOfItemsUseable(hour, 1e15, true), 5e9);
    // A value of 0 must give 0 and not a division by zero.
    EXPECT_EQ(GetNumberOfItemsUseable(worthless, 5000, true), 0);
    EXPECT_EQ(GetNumberOfItemsUseable(404, 5000, true), 0);
}

TEST(SampleItems, NameOnlyWhatTheContentHas) {
    TestClient client({.game = true});
    ASSERT_FALSE(FavorItem::GetAll().empty());
    for (const FavorItem* item : FavorItem::GetAll()) {
        SCOPED_TRACE(item->uid());
        // An equal pair would mean that the text key was shown for want of a translation.
        EXPECT_NE(item->localizedName(), item->getName());
        EXPECT_NE(localize(item->description()), item->description());
        EXPECT_EQ(item->isBuff(), item->getBuff() != nullptr);
        for (const auto& [uid, amount] : item->contents())
            EXPECT_TRUE(StaticData::FetchByUID(uid)) << uid;
    }
}

} // namespace
} // namespace veldrane
