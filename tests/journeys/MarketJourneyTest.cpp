#include "framework/scene/navigation/DocumentStack.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/markets/CityMarketController.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(MarketJourney, ANewPlayerBuysABundle) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(CityMarketController::PrepareMarketStoreData()); }));
    const FavorItem& item = *FavorItem::GetByUID("pi_speedup_15m");
    const double owned = item.getCount();
    const double gold = Currency::GetByUID("cur_favor")->getCount();

    pushDocument("item_store2.rml");
    for (const std::string& id : std::vector<std::string>{"market_btn", "buy_" + std::to_string(item.id()), "ok"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(id) && journey.screen.isVisible(id); }))
            << id;
        journey.client.frames(3);
        journey.screen.tap(id);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return item.getCount() == owned + 1; }));
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold - 50);

    // The market's balance shows what the player holds of the market's currencies, and leads to the gold store.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("balance"); }));
    journey.screen.tap("balance");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    journey.client.frames(3);
    journey.screen.shoot("market_balance");
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
}

} // namespace
} // namespace veldrane
