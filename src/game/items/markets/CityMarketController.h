#pragma once

#include "game/items/markets/MarketStoreData.h"

namespace veldrane {

class GameEventSolo;
class Watcher;

/// The timed market in the player's city.
namespace CityMarketController {

/// Holds `tab_order`, a map from tab id to position, once the market's data has been fetched.
const Ref<Watcher>& state();

/// Of that event, or else of the visible one. Empty when there is none.
Ref<MarketStoreData> PrepareMarketStoreData(Ref<GameEventSolo> active_event = {});
std::optional<MarketEvent> GetFormattedEvent(const Ref<GameEventSolo>& event);
Price GetPriceAndCurrency(const MarketItem& item);
void SetUpMarket(MarketPage& page);
void TearDownMarket(MarketPage& page);

void PrepareCityMarketData(MarketPage& page, MarketHandler handler, int market_event_id);
void PurchaseCityMarketItem(MarketPage& page, MarketHandler handler, int market_event_id, int catalog_row_id,
                            double item_count, const CountMap& expected_prices);
void PurchaseWithAcceptedPrice(MarketPage& page, const MarketItem& item, double item_count, MarketHandler handler,
                               const MarketStoreData::AcceptedPrice& accepted_prices, int event_id);

} // namespace CityMarketController

} // namespace veldrane
