/*
 * Tests what items cost and how the player agrees to pay. ItemCosts works out a price, CostGate
 * decides whether to ask, refuse or go ahead, and ItemPurchase joins the two and sends the
 * request. The helpers run a frame after each call, and the outcome is then read from the noted
 * callbacks, the popup on screen and the requests sent. Most amounts sit close to a limit, such as
 * the 10,000 gold that the player owns.
 */
#include "CatalogueFixture.h"

#include "framework/settings/GameSettings.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/costs/StoreController.h"

namespace veldrane {
namespace {

class ItemCostsTest : public CatalogueFixture {
protected:
    void purchase(const FavorItem& item, double count) {
        ItemPurchase::purchaseItem(item.id(), {.count = count, .callback = note("done"), ._onError = note("error")});
        client.frame();
    }
    void gate(const CountMap& costs) {
        CostGate::ConfirmActionCosts(costs, CostGate::kNotEnoughMessage, "Hurry", note("action"),
                                     {.no_func = note("no")});
        client.frame();
    }
    void setLoyalty(double loyalty) { Empire::current()->_applySingleUpdate({{"loyalty", loyalty}}); }
};

// Two items count here: 300 seconds for 40 gold and 3600 seconds for 300. The third cannot be
// bought and the fourth is worth no time. For 125 minutes, 7500 seconds, two big items and one
// small one cost 640. For 115 minutes, one big item leaves 3300 seconds, which would take eleven
// small ones for 440, so a second big one is cheaper and the total is 600.
TEST_F(ItemCostsTest, FinishingCostsTheBiggestItemsAndOneForTheRest) {
    addItem("SpeedUp", {{"value", 300}, {"favor_cost", 40}});
    addItem("SpeedUp", {{"value", 3600}, {"favor_cost", 300}});
    addItem("SpeedUp", {{"value", 7200}, {"purchasable", false}});
    addItem("SpeedUp", {{"value", 0}, {"item_tier", "broken"}});
    for (const auto& [minutes, gold] : {std::pair(125, 640), {115, 600}, {50, 300}, {120, 600}, {1, 40}})
        EXPECT_EQ(ItemCosts::GetSpeedupFavorCosts(minutes * 60).costs, (CountMap{{"cur_favor", gold}})) << minutes;
    EXPECT_EQ(ItemCosts::GetSpeedupFavorCosts(115 * 60).items, (CountMap{{"pi_2", 2}}));
    // Less than a second costs nothing.
    EXPECT_TRUE(ItemCosts::GetSpeedupFavorCosts(0.5).costs.empty());
    // The one item of this tier has a value of 0, so it must be passed over and not divided by.
    EXPECT_TRUE(ItemCosts::GetSpeedupFavorCosts(60, {"broken"}).costs.empty());
}

TEST_F(ItemCostsTest, ADiscountRoundsEachItemUpAndKeepsToItsTier) {
    defineRow("ItemFavorCostTarget", {{"id", 1}, {"uid", "target_untiered"}});
    defineRow("NamedBonus", {{"id", 900},
                             {"uid", "discount"},
                             {"target", "item_favor_cost"},
                             {"target_params", "target_untiered"},
                             {"formula", "percentage"}});
    syncRecord("citybonus", "1", {{"discount", -0.1}});
    // Rounding comes before multiplying: 7 less 10% is 6.3, which becomes 7, and three cost 21.
    // Rounding the total of 18.9 would give 19.
    EXPECT_EQ(addItem("SpeedUp", {{"favor_cost", 7}}).getFavorCost(3).amount, 21);
    EXPECT_EQ(addItem("SpeedUp", {{"favor_cost", 100}}).getFavorCost().amount, 90);
    // The bonus aims at the untiered target, so an item with a tier keeps its full price.
    EXPECT_EQ(addItem("SpeedUp", {{"favor_cost", 100}, {"item_tier", "tier_2"}}).getFavorCost().amount, 100);
    // A price never falls below 1, even for a row that says 0.
    EXPECT_EQ(addItem("SpeedUp", {{"favor_cost", 0}}).getFavorCost().amount, 1);
}

TEST_F(ItemCostsTest, TheGateAsksFromFiveThousandUpUnlessThePlayerOptedOut) {
    gate({{"cur_favor", 4999}});
    EXPECT_EQ(heard(), Texts{"action"});
    gate({{"cur_favor", 5000}});
    EXPECT_EQ(screen.text("description"), "Spend 5,000 Gold on Hurry?");
    screen.tap("no");
    EXPECT_EQ(heard(), Texts{"no"});
    GameSettings::SetOption("gold_confirm_popup", 0);
    gate({{"cur_favor", 5000}});
    EXPECT_EQ(heard(), Texts{"action"});
}

TEST_F(ItemCostsTest, ACurrencyTheSheetLacksCanNeverBePaid) {
    // An unknown currency is treated as one that the player is short of: the refusal is heard at
    // once and a popup opens.
    gate({{"cur_unknown", 1}});
    EXPECT_EQ(heard(), Texts{"no"});
    EXPECT_TRUE(screen.isOpen("confirm_popup.rml"));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ItemCostsTest, SeveralCurrenciesAreAlwaysListed) {
    setFeature("MultiCurrInstantFeature");
    setLoyalty(5);
    // The zero amount is dropped, which leaves a single currency of 100 gold, below the limit for
    // asking.
    gate({{"cur_credit", 0}, {"cur_favor", 100}});
    EXPECT_EQ(heard(), Texts{"action"});
    gate({{"cur_favor", 100}, {"cur_loyalty", 5}});
    EXPECT_EQ(screen.childTexts("rows").size(), 2u);
    screen.tap("ok");
    EXPECT_EQ(heard(), Texts{"action"});
    // One more than the 5 loyalty owned, so that row turns red; going back then counts as a no.
    gate({{"cur_favor", 100}, {"cur_loyalty", 6}});
    EXPECT_TRUE(screen.hasClass("row_cur_loyalty/amount", "red_text"));
    screen.pressBack();
    EXPECT_EQ(heard(), Texts{"no"});
}

TEST_F(ItemCostsTest, APurchaseIsConfirmedByItsTotal) {
    const FavorItem& item = addItem("SpeedUp", {{"favor_cost", 1800}});
    // Two cost 3600 and go straight to the server. Three cost 5400, which passes 5000 and asks
    // first, though one item alone would not. Six cost 10,800, more than the player has.
    purchase(item, 2);
    EXPECT_EQ(request("inventory/purchase_item").params["item_count"].integer(), 2);
    answer("inventory/purchase_item", {{"item_id", 1}, {"item_count", 2}});
    EXPECT_EQ(heard(), Texts{"done"});
    EXPECT_NE(lastToast().find("2 x Item 1"), std::string::npos);
    // The answer's item_count feeds the toast; the owned count comes from synced inventory
    // records, and none was synced.
    EXPECT_EQ(item.getCount(), 0);

    purchase(item, 3);
    EXPECT_EQ(sent().size(), 1u);
    screen.tap("yes");
    EXPECT_EQ(sent().size(), 2u);

    purchase(item, 6);
    EXPECT_EQ(screen.text("title"), "Not Enough Gold");
    EXPECT_EQ(heard(), Texts{"error"});
    screen.tap("ok");
    EXPECT_TRUE(screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(client.server().count("inventory/purchase_item"), 2) << "the gold store opened instead";
}

TEST_F(ItemCostsTest, WhatIsCheckedIsWhatIsCharged) {
    setLoyalty(100);
    // Two cost 120 loyalty and the player has 100, so the check must be made on the total.
    purchase(addItem("SpeedUp", {{"store", "alliance"}, {"loyalty_cost", 60}}), 2);
    screen.tap("ok");
    purchase(addItem("SpeedUp", {{"store", "blackmarket"}}), 1);
    EXPECT_EQ(heard(), Texts({"error", "error"}));

    // The loyalty price of 500 is out of reach, yet gold is what is asked for: an item of both
    // stores is priced in gold here.
    purchase(addItem("SpeedUp", {{"store", "favor,alliance"}, {"favor_cost", 6000}, {"loyalty_cost", 500}}), 1);
    EXPECT_EQ(screen.text("description"), "Spend 6,000 Gold on Item 3?");
    EXPECT_TRUE(sent().empty());
}

TEST_F(ItemCostsTest, AnotherPlayersNameIsOnlyText) {
    const FavorItem& item = addItem("SpeedUp");
    ItemPurchase::PurchaseItemAsGift(7, 1, item.id(), {.empire_name = "<b>Eve</b>"});
    client.frame();
    // The tags are shown as typed, which proves that the name was not read as markup.
    EXPECT_EQ(screen.text("description"), "Give Item 1 to <b>Eve</b>?");
    screen.tap("ok");
    EXPECT_EQ(request("inventory/purchase_item_as_gift").params["recipient_user_id"].integer(), 7);

    StoreController::getInstance();
    // No item 404 is defined, so the toast has to take the name from the event. The unclosed tag
    // would upset the markup if it were not escaped.
    client.server().pushEvent("EVENT_RECEIVED_GIFTED_ITEM",
                              {{"item_id", 404}, {"item_name", "Pie"}, {"empire_name", "<b>Eve"}});
    client.frame();
    EXPECT_NE(lastToast().find("&lt;b&gt;Eve has sent you Pie"), std::string::npos) << lastToast();
}

} // namespace
} // namespace veldrane
