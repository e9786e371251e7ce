/*
 * Prepares the city market for a MarketPage and sends its requests to the server. The store data
 * carries the functions for set-up, tear-down, prices and purchase, so the page can run the market
 * through them. Set-up attaches listeners that call back into the page, and tear-down must follow
 * to remove them. Fetching the market's data also records the tab order in a watcher shared
 * through the runtime, before the caller's own callback runs.
 */
#include "game/items/markets/CityMarketController.h"

#include "framework/data/Watcher.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/MarketPage.h"
#include "game/items/markets/MarketUtils.h"

#include <algorithm>

namespace veldrane::CityMarketController {

namespace {

struct SharedState {
    Ref<Watcher> watcher = make<Watcher>();
};

// preProcess runs before the request is handed to the page; the other handlers are moved into the
// request.
void send(MarketPage& page, MarketHandler handler, std::string action, Value params) {
    if (handler.preProcess)
        handler.preProcess();
    page.netRequest({.controller = "citymarket",
                     .action = std::move(action),
                     .params = std::move(params),
                     .callback = std::move(handler.callback),
                     ._onError = std::move(handler._onError),
                     ._noqueue = handler._noqueue});
}

Value positionsOf(const Value& tabs) {
    Value positions = Value::map();
    int position = 0;
    // Positions start at 1: tab ids 30 and 10, in that order, give 30 the position 1 and 10 the
    // position 2.
    for (const Value& tab : tabs.items())
        positions.set(tab.text(), ++position);
    return positions;
}

} // namespace

const Ref<Watcher>& state() {
    return Runtime::get<SharedState>().watcher;
}

Ref<MarketStoreData> PrepareMarketStoreData(Ref<GameEventSolo> active_event) {
    if (!active_event)
        active_event = GameEventSolo::GetFirstVisibleEvent(GameEvents::kIsCityMarketEvent);
    const std::optional<MarketEvent> event = GetFormattedEvent(active_event);
    // Having neither a given event nor a visible one ends here too, since GetFormattedEvent
    // returns nothing for null.
    if (!event || event->event_id == 0)
        return {};

    const auto data = make<MarketStoreData>();
    data->active_event = event;
    data->market_items = CityMarketInventory::GetFormattedItemsByEvent(event->event_id);
    // Tabs appear as soon as one item has a tab other than 0; an empty market shows none.
    data->show_tabs = std::ranges::any_of(data->market_items, [](const auto& item) { return item->tab != 0; });
    data->market_purchase_callback = PurchaseWithAcceptedPrice;
    data->setup_market_callback = SetUpMarket;
    data->tear_down_market_callback = TearDownMarket;
    data->format_price_callback = GetPriceAndCurrency;
    return data;
}

std::optional<MarketEvent> GetFormattedEvent(const Ref<GameEventSolo>& event) {
    if (!event)
        return std::nullopt;
    return MarketEvent{event->event_id(), event->visible_ts(), event->start_ts(), event->end_ts()};
}

// CityMarketInventory::toMarketItem fills these two fields only when the price is not in several
// currencies.
Price GetPriceAndCurrency(const MarketItem& item) {
    return {item.market_favor_cost, item.currency_type};
}

void SetUpMarket(MarketPage& page) {
    page.marketUpdateEventTimer();
    // The handlers hold the page by reference, so TearDownMarket has to run before the page goes
    // away.
    MarketUtils::marketAddListener(
        page.marketListeners,
        {.empire_market_handlers = [&page] { page.marketUpdateEmpireMarket(); },
         .city_market_inventory_handlers = [&page](const auto& record) { page.cityMarketUpdateInventoryItem(record); },
         .city_market_inventory_class_handlers = [&page] { page.onCityMarketChange(); },
         .solo_event_handlers = [&page] { page.cityMarketEventUpdate(); }});
    page.marketUpdateEmpireMarket();
}

void TearDownMarket(MarketPage& page) {
    MarketUtils::marketRemoveListener(page.marketListeners);
}

void PrepareCityMarketData(MarketPage& page, MarketHandler handler, int market_event_id) {
    // The caller's callback is moved into the lambda before the lambda takes its place, so the
    // wrapper calls the original and not itself.
    handler.callback = [callback = std::move(handler.callback)](const Value& response) {
        state()->set("tab_order"_k, positionsOf(response["tabs"_k]));
        if (callback)
            callback(response);
    };
    send(page, std::move(handler), "prepare_city_market_data", {{"market_event_id", market_event_id}});
}

void PurchaseCityMarketItem(MarketPage& page, MarketHandler handler, int market_event_id, int catalog_row_id,
                            double item_count, const CountMap& expected_prices) {
    send(page, std::move(handler), "purchase_city_market_bundle",
         {{"market_event_id", market_event_id},
          {"catalog_row_id", catalog_row_id},
          {"item_count", item_count},
          {"expected_prices", Counts::toValue(expected_prices)}});
}

void PurchaseWithAcceptedPrice(MarketPage& page, const MarketItem& item, double item_count, MarketHandler handler,
                               const MarketStoreData::AcceptedPrice& accepted_prices, int event_id) {
    // Without an accepted price, the item's own costs are sent. These are for one bundle and are
    // not multiplied by item_count.
    PurchaseCityMarketItem(page, std::move(handler), event_id, item.def->id(), item_count,
                           accepted_prices.value_or(item.market_favor_costs));
}

} // namespace veldrane::CityMarketController
