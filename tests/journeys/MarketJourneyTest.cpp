#include "framework/data/User.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/markets/CityMarketController.h"
#include "game/items/markets/MarketStoreData.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {
namespace {

/// At most what the city makes of a currency in that many seconds, for a balance that runs on while a journey waits.
double madeWithin(const char* uid, double seconds) {
    const std::optional<std::string> name = Currency::GetInternalName(uid);
    return name ? std::ceil(City::current()->getIncome(*name) * seconds / 3600) + 1 : 0;
}

/// The seconds that a countdown text shows: its last run of numbers joined by colons, and the days before it; not a
/// number for a text without one.
double secondsIn(const std::string& text) {
    std::vector<std::vector<double>> runs;
    bool joined = false;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            joined = false;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const double number = std::stod(text.substr(i, end - i));
        if (joined)
            runs.back().push_back(number);
        else
            runs.push_back({number});
        joined = end < text.size() && text[end] == ':';
        i = joined ? end + 1 : end;
    }
    if (runs.empty())
        return std::nan("");
    if (runs.back().size() == 1)
        return runs.back().front() * 86400;
    double seconds = 0;
    for (const double part : runs.back())
        seconds = seconds * 60 + part;
    return runs.size() > 1 ? seconds + runs[runs.size() - 2].back() * 86400 : seconds;
}

TEST(MarketJourney, ANewPlayerBuysABundle) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(CityMarketController::PrepareMarketStoreData()); }));
    const FavorItem& item = *FavorItem::GetByUID("pi_speedup_15m");
    const double owned = item.getCount();
    const double gold = Currency::GetByUID("cur_favor")->getCount();

    for (const std::string& id :
         std::vector<std::string>{"nav_items", "market_btn", "buy_" + std::to_string(item.id()), "ok"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(id) && journey.screen.isVisible(id); }))
            << id;
        journey.client.frames(3);
        journey.screen.tap(id);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return item.getCount() == owned + 1; }));
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold - 50);

    // The bundles stand page by page, in the order of the pages that the market gives: chests, resources, speed-ups.
    const auto shownOrder = [&] {
        std::vector<std::string> uids;
        const Ref<rml::Element> bundles = journey.screen.find("bundles");
        for (std::size_t index = 0; bundles && index < bundles->GetNumChildren(); ++index) {
            for (const char* uid : {"pi_settlers_chest", "pi_stone_10k", "pi_speedup_15m"}) {
                if (bundles->GetChild(index)->GetElementById("buy_" + std::to_string(FavorItem::GetByUID(uid)->id())))
                    uids.emplace_back(uid);
            }
        }
        return uids;
    };
    const std::vector<std::string> byPage = {"pi_settlers_chest", "pi_stone_10k", "pi_speedup_15m"};
    EXPECT_TRUE(journey.client.runUntil([&] { return shownOrder() == byPage; }))
        << testing::PrintToString(shownOrder());

    EXPECT_FALSE(journey.screen.isVisible("history_btn")) << "the city's market keeps no history";

    // A bundle priced in gold and wood shows both on its button and in its question, and costs both.
    {
        const FavorItem& pair = *FavorItem::GetByUID("pi_speedup_3h");
        const std::string pairBuy = "buy_" + std::to_string(pair.id());
        const double pairOwned = pair.getCount();
        const double goldBefore = Currency::GetByUID("cur_favor")->getCount();
        const double woodBefore = Currency::GetByUID("cur_wood")->getCount();
        const double weighedFrom = serverTime();
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(pairBuy); }));
        EXPECT_NE(journey.screen.text(pairBuy).find("150"), std::string::npos) << journey.screen.text(pairBuy);
        EXPECT_NE(journey.screen.text(pairBuy).find("3,000"), std::string::npos) << journey.screen.text(pairBuy);
        journey.screen.tap(pairBuy);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
        const std::string question = journey.screen.text("description");
        EXPECT_NE(question.find("150"), std::string::npos) << question;
        EXPECT_NE(question.find("3,000"), std::string::npos) << question;
        journey.client.frames(3);
        journey.screen.shoot("market_two_currencies");
        journey.screen.tap("ok");
        ASSERT_TRUE(journey.client.runUntil([&] { return pair.getCount() == pairOwned + 1; }));
        EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), goldBefore - 150);
        // The sawmill works on while the player weighs the price.
        const double wood = Currency::GetByUID("cur_wood")->getCount();
        EXPECT_GE(wood, woodBefore - 3000);
        EXPECT_LE(wood, woodBefore - 3000 + madeWithin("cur_wood", serverTime() - weighedFrom));
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));
    }

    // Each purchase raises the bundle's price, which the page shows. When the price moves again while the player
    // weighs it, the market answers with the new one, which the player may still accept.
    const std::string buy = "buy_" + std::to_string(item.id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text(buy).find("55") != std::string::npos; }))
        << journey.screen.text(buy);
    journey.screen.tap(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    EXPECT_NE(journey.screen.text("description").find("55"), std::string::npos) << journey.screen.text("description");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"CityMarketInventory", {{"1.1." + std::to_string(item.id()), {{"current_prices", {{"cur_favor", 60}}}}}}}});
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("ok") &&
               journey.screen.text("description").find("changed") != std::string::npos;
    })) << "the market's new price";
    EXPECT_NE(journey.screen.text("description").find("60"), std::string::npos) << journey.screen.text("description");
    journey.client.frames(3);
    journey.screen.shoot("market_price_changed");
    EXPECT_EQ(item.getCount(), owned + 1);
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return item.getCount() == owned + 2; }));
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold - 150 - 110);

    // A purchase that the market fails buys nothing, and the bundle can be bought again.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));
    journey.sandbox.fail({.match = "citymarket/purchase_city_market_bundle", .count = 1});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(buy); }));
    journey.screen.tap(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(item.getCount(), owned + 2);
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold - 150 - 110);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(buy); }));
    journey.screen.tap(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return item.getCount() == owned + 3; }));

    // The bundle's slider buys two at once, at twice the price.
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));
    Ref<rml::Element> bundle = journey.screen.find(buy);
    while (bundle && bundle->GetElementsByTagName("input").empty())
        bundle = Ref<rml::Element>(bundle->GetParentNode());
    ASSERT_TRUE(bundle) << "no slider beside the bundle's button";
    const Ref<rml::Element> slider = bundle->GetElementsByTagName("input").front();
    ASSERT_TRUE(journey.client.runUntil([&] { return slider->IsElementReallyVisible(); })) << "several are affordable";
    slider->SetValue("2");
    slider->DispatchEvent("change");
    journey.client.frames(3);
    const double goldBeforePair = Currency::GetByUID("cur_favor")->getCount();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(buy); }));
    journey.screen.tap(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    EXPECT_NE(journey.screen.text("description").find("Buy 2 "), std::string::npos)
        << journey.screen.text("description");
    journey.client.frames(3);
    journey.screen.shoot("market_two_bundles");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return item.getCount() == owned + 5; }));
    EXPECT_LT(Currency::GetByUID("cur_favor")->getCount(), goldBeforePair - 100) << "two at the raised price";

    // The page's balance follows the player's market credits as they change.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireMarket", {{std::to_string(User::current()->id()), {{"credit", 450}}}}}});
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("balance").find("450") != std::string::npos;
    })) << journey.screen.text("balance");

    // A market that ends while its page is open gives way to the next one: the page shows the new market's time and
    // its bundles at their first prices.
    const auto timer = [&] { return journey.screen.text("market_timer"); };
    const std::string running = timer();
    ASSERT_FALSE(running.empty());
    journey.sandbox.advanceClock(7 * 86400 + 60);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text(buy).find("50") != std::string::npos; }))
        << journey.screen.text(buy);
    // The clock runs on while the page waits, so the two times are compared within a few seconds.
    EXPECT_TRUE(journey.client.runUntil([&] { return std::abs(secondsIn(timer()) - secondsIn(running)) <= 10; }))
        << "the next market's time: " << timer() << ", the first one's: " << running;

    // The market's balance shows what the player holds of the market's currencies, and leads to the gold store.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("balance"); }));
    journey.screen.tap("balance");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    journey.client.frames(3);
    journey.screen.shoot("market_balance");
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
}

/// The page counts its market down on the player's clock. When that clock reaches the end before the kingdom has told
/// of it, the page finds no market left and says that nothing is on sale; the next market shows once the kingdom opens
/// it.
TEST(MarketJourney, AMarketThatEndsBeforeTheKingdomSaysSoLeavesItsPageEmptyUntilTheNextOne) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(CityMarketController::PrepareMarketStoreData()); }));
    const FavorItem& item = *FavorItem::GetByUID("pi_speedup_15m");
    const std::string buy = "buy_" + std::to_string(item.id());
    // The kingdom's time stands while the market's last seconds run out on the player's clock.
    const double now = std::floor(journey.sandbox.holdClock());
    constexpr double kLeft = 30;
    journey.sandbox.setRecords(User::current()->id(), {{"GameEventSolo", {{"1", {{"end_ts", now + kLeft}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<MarketStoreData> market = CityMarketController::PrepareMarketStoreData();
        return market && market->active_event->end_time == now + kLeft;
    }));

    for (const std::string& id : std::vector<std::string>{"nav_items", "market_btn"}) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(id) && journey.screen.isVisible(id); }))
            << id;
        journey.client.frames(3);
        journey.screen.tap(id);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(buy); }));
    const auto timer = [&] { return journey.screen.text("market_timer"); };
    ASSERT_TRUE(journey.client.runUntil([&] { return secondsIn(timer()) <= kLeft; })) << timer();
    EXPECT_FALSE(journey.screen.isVisible("no_items"));

    journey.client.skip(kLeft + 5);
    ASSERT_TRUE(journey.client.advanceUntil([&] { return journey.screen.isVisible("no_items"); }, 2))
        << "the page still shows the market: " << timer();
    EXPECT_EQ(journey.screen.text("no_items"), "There is nothing here.");
    EXPECT_FALSE(journey.screen.isVisible("market_timer"));
    EXPECT_FALSE(journey.screen.find(buy) && journey.screen.isVisible(buy));
    journey.client.frames(3);
    journey.screen.shoot("market_ended_on_the_clock");

    // The kingdom reaches the end too and opens the next market, which the page shows with its whole week. The
    // player's clock keeps step with the kingdom's, which only the answers to its requests would otherwise set.
    journey.sandbox.holdClock(false);
    journey.sandbox.advanceClock(kLeft + 60);
    journey.client.skip(kLeft + 60);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(buy); }));
    EXPECT_FALSE(journey.screen.isVisible("no_items"));
    EXPECT_NE(journey.screen.text(buy).find("50"), std::string::npos) << journey.screen.text(buy);
    EXPECT_TRUE(journey.client.runUntil([&] { return secondsIn(timer()) > 6 * 86400; })) << timer();
}

} // namespace
} // namespace veldrane
