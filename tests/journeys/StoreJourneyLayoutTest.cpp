#include "support/StoreJourney.h"

// The store's cards as they stand on the screen: apart from each other, on the first opening as on later ones.

namespace veldrane {
namespace {

/// Each visible cell of the store's list, and where its own sale document ends inside it.
struct ShownCell {
    std::string id;
    RectF box;
    /// The bottom of what the cell's frame holds, in the frame's own coordinates, and the frame's own height.
    double contentBottom = 0;
    double frameHeight = 0;
};

std::vector<ShownCell> shownCells(Journey& journey) {
    std::vector<ShownCell> cells;
    const Ref<rml::Element> list = journey.screen.find("sales_table");
    if (!list || !list->IsElementReallyVisible())
        return cells;
    for (const Ref<rml::Element>& cell : list->GetElementsByTagName("div")) {
        const std::string id = cell->GetId();
        if (!id.starts_with("sale_") || id.find('{') != std::string::npos || !cell->IsElementReallyVisible())
            continue;
        ShownCell shown{.id = id, .box = cell->GetRenderedBounds()};
        for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (const Ref<rml::Element> content = document->GetElementById("sale_tableview_cell")) {
                    shown.contentBottom = std::max(shown.contentBottom, double(content->GetOffsetHeight()));
                    shown.frameHeight = std::max(shown.frameHeight, double(frame->GetClientHeight()));
                }
        cells.push_back(shown);
    }
    return cells;
}

/// What overlaps on the list: two cells over each other, or a sale's document running out of its frame.
std::string overlaps(Journey& journey) {
    std::string found;
    const std::vector<ShownCell> cells = shownCells(journey);
    for (std::size_t a = 0; a < cells.size(); ++a) {
        for (std::size_t b = a + 1; b < cells.size(); ++b) {
            const RectF& one = cells[a].box;
            const RectF& two = cells[b].box;
            const bool apart = one.bottom() <= two.top() + 0.5 || two.bottom() <= one.top() + 0.5 ||
                               one.right() <= two.left() + 0.5 || two.right() <= one.left() + 0.5;
            if (!apart)
                found += cells[a].id + " " + one.toString() + " over " + cells[b].id + " " + two.toString() + "; ";
        }
        if (cells[a].frameHeight > 0 && cells[a].contentBottom > cells[a].frameHeight + 0.5)
            found += cells[a].id + " runs " + std::to_string(cells[a].contentBottom - cells[a].frameHeight) +
                     " below its frame; ";
    }
    return found;
}

/// The first opening of the store in a client that has never shown it: each card of the first tab stands apart from
/// the next from the first frames on, while the sale documents load, and so it does once they have.
TEST(StoreJourney, TheFirstTabsCardsStandApartOnTheStoresFirstOpening) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kGiveaway) && EmpireInAppSale::Get(kBundle); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return shownCells(journey).size() >= 2; }, kPatience)) << storeState(journey);
    std::string seen;
    for (int frame = 0; frame < 120 && seen.empty(); ++frame) {
        client.frames(1);
        seen = overlaps(journey);
    }
    client.frames(3);
    shoot("store_first_open");
    EXPECT_EQ(seen, "") << storeState(journey);
    EXPECT_GE(shownCells(journey).size(), 2u);
}

/// The shop of the "more" menu shows the store's offers in the same list, and its cards stand apart as the store's do.
TEST(StoreJourney, TheShopsOfferCardsStandApartOnItsFirstOpening) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kGiveaway)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("nav_more"); }, kPatience));
    journey.screen.tap("nav_more");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("more_shop"); }, kPatience));
    journey.screen.tap("more_shop");
    ASSERT_TRUE(client.runUntil([&] { return shownCells(journey).size() >= 2; }, kPatience)) << storeState(journey);
    std::string seen;
    for (int frame = 0; frame < 60 && seen.empty(); ++frame) {
        client.frames(1);
        seen = overlaps(journey);
    }
    shoot("shop_first_open");
    EXPECT_EQ(seen, "") << storeState(journey);
}

/// A card's own document that grows once the card stands in the list, as a price, a picture or a longer text comes
/// to it, makes its frame grow with it, and the cards below move down.
TEST(StoreJourney, ACardWhoseDocumentGrowsAfterItWasDrawnPushesTheNextCardsDown) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kGiveaway) && EmpireInAppSale::Get(kBundle); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return shownCells(journey).size() >= 2; }, kPatience)) << storeState(journey);
    client.frames(10);
    ASSERT_EQ(overlaps(journey), "");
    const Ref<rml::Element> title = inSale(journey, kGiveaway, "sale_text_title");
    ASSERT_TRUE(title);
    const double before = journey.screen.find("sale_" + std::to_string(kGiveaway))->GetRenderedBounds().size.h;
    title->SetInnerRML(Markup::trusted("A gift<br/>for the second<br/>and third<br/>and fourth line"));
    client.frames(10);
    EXPECT_GT(journey.screen.find("sale_" + std::to_string(kGiveaway))->GetRenderedBounds().size.h, before + 20);
    EXPECT_EQ(overlaps(journey), "") << storeState(journey);
}

/// The names of the store's tabs in the order the row shows them, and the one chosen.
std::string tabRow(Journey& journey) {
    std::string row;
    for (int position = 1; const Ref<rml::Element> tab = journey.screen.find("tab_" + std::to_string(position));
         ++position)
        row += (row.empty() ? "" : " | ") + tab->GetInnerText() + (tab->IsClassSet("selected") ? "*" : "");
    return row;
}

/// A purchase that takes the last of a tab's first offer leaves the tabs where they stood and the player on the tab
/// of the purchase; on every tab the note that it is empty shows only where it is.
TEST(StoreJourney, APurchaseLeavesTheTabsInTheirOrderAndThePlayerOnTheTabOfThePurchase) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kDailyDeal) && EmpireInAppSale::Get(kGemPile); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1003).empty(); },
                                kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));
    openTab(journey, "storefronttab_deals");
    const std::string before = tabRow(journey);
    ASSERT_NE(before.find(localize("storefronttab_deals_name") + "*"), std::string::npos) << before;
    ASSERT_EQ(remaining(kDailyDeal), 1) << "the deal sells once";
    tapInSale(journey, kDailyDeal, "buy_button");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return remaining(kDailyDeal) == 0; }, kPatience));
    ASSERT_TRUE(client.settle());
    client.frames(5);
    shoot("store_after_purchase");
    EXPECT_EQ(tabRow(journey), before) << "the deal's tab keeps its place and stays chosen";
    EXPECT_FALSE(journey.screen.isVisible("sale_" + std::to_string(kDailyDeal))) << "the deal is sold out";
    EXPECT_FALSE(journey.screen.isVisible("store_empty")) << "the tab has other deals: " << storeState(journey);

    // Each tab, visited after the purchase: its sales or its note, never both.
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
        openTab(journey, tab.tab_name);
        client.frames(5);
        shoot("store_after_purchase_" + tab.tab_name);
        const bool listed = !shownCells(journey).empty() || journey.screen.isVisible("gem_pages") ||
                            !journey.screen.find("store_list")->GetElementsByClassName("daily_login_cell").empty();
        EXPECT_NE(listed, journey.screen.isVisible("store_empty")) << tab.tab_name << ": " << storeState(journey);
        EXPECT_EQ(overlaps(journey), "") << tab.tab_name;
    }
}

} // namespace
} // namespace veldrane
