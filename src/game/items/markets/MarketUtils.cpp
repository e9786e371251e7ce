/*
 * Turns raw market inventory entries into market items, resolves the uid that a price names, and
 * works out event timing and the credit balance. The functions keep no state of their own: data
 * comes from the catalogues, the server clock and the market controller. Subscriptions are the one
 * thing that outlasts a call. marketAddListener puts them in the caller's Connections, and the
 * caller must keep that list for as long as it wants updates.
 */
#include "game/items/markets/MarketUtils.h"

#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/MarketController.h"
#include "game/military/troops/Unit.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::MarketUtils {

Ref<MarketItem> formatFavorItemForMarket(const Fields& entry, int market_item_id) {
    const FavorItem* def = FavorItem::Get(market_item_id);
    if (!def)
        return {};
    const auto item = make<MarketItem>();
    item->def = def;
    item->remaining_count = entry.number("remaining_count"_k);
    item->priority = entry.number("priority"_k);
    item->tab = entry.integer("tab"_k);
    return item;
}

// The item id is read from inside each entry, so the map's key goes unused. Unknown items are left
// out, and the result can be shorter than the map.
MarketItems formatFavorItemsForMarket(const Value& inventory_items) {
    MarketItems items;
    for (const auto& [key, entry] : inventory_items.fields()) {
        if (const Ref<MarketItem> item = formatFavorItemForMarket(Fields(entry), entry["market_item_id"_k].integer()))
            items.push_back(item);
    }
    return items;
}

// The order of the lookups decides a clash: a uid known to several catalogues gives the currency
// first, then the item, then the unit.
const StaticData* getMarketCurrency(std::string_view uid) {
    if (const IDisplayable* currency = Currency::GetByUID(uid))
        return currency;
    if (const FavorItem* item = FavorItem::GetByUID(uid))
        return item;
    return Unit::GetByUID(uid);
}

void marketAddListener(Connections& listeners, const Handlers& handlers) {
    const auto observe = [&](std::string_view notification, const std::function<void()>& handler) {
        if (handler)
            listeners += ZRNotificationCenter::GetInstance().addObserver(notification, handler);
    };

    if (handlers.market_event_handlers)
        listeners += GameEvents::_addClassListener(handlers.market_event_handlers);
    if (handlers.empire_market_handlers)
        listeners += EmpireMarket::_addListener(handlers.empire_market_handlers);
    if (handlers.empire_market_data_handlers)
        listeners += EmpireMarketData::_addListener(handlers.empire_market_data_handlers);
    observe(MarketController::NOTIF_MARKET_GENERAL_UPDATE, handlers.market_handlers);
    observe(MarketController::NOTIF_MARKET_INVENTORY_ITEM_UPDATE, handlers.inventory_item_handlers);
    observe(MarketController::NOTIF_MARKET_INVENTORY_UPDATE, handlers.inventory_handlers);
    // The listener outlives this call, so it holds its own copy of the handler, not a reference
    // into the struct.
    if (const auto handler = handlers.city_market_inventory_handlers) {
        // A notice without a live record carries the deleted one. The handler gets a record either
        // way and is not told which.
        listeners += CityMarketInventory::_addListener([handler](const CityMarketInventory::Notice& notice) {
            handler(notice.record ? *notice.record : *notice.deleted);
        });
    }
    if (handlers.city_market_inventory_class_handlers)
        listeners += CityMarketInventory::_addClassListener(handlers.city_market_inventory_class_handlers);
    observe(GameEvents::kGameEventsUpdatedNotification, handlers.solo_event_handlers);
}

// The state is the one that begins at the returned time, not the one in force now. With
// first_visible 100, start_time 200 and end_time 300, a call at 150 gives OPEN at 200, and a call
// at exactly 200 gives CLOSING at 300.
Transition getNextStateAndTransitionTime(const std::optional<MarketEvent>& event) {
    if (!event)
        return {};
    const double now = serverTime();
    if (now < event->first_visible)
        return {MARKET_STATE::PENDING, event->first_visible};
    if (now < event->start_time)
        return {MARKET_STATE::OPEN, event->start_time};
    if (now < event->end_time)
        return {MARKET_STATE::CLOSING, event->end_time};
    return {};
}

// A missing account and an account without credit both give 0, so callers can't tell them apart.
double getUpdatedCredits() {
    const Ref<EmpireMarket> account = MarketController::getInstance().lazySyncEmpireMarket();
    return account ? account->credit() : 0;
}

std::string getMarketCreditName() {
    const StaticData* credit = getMarketCurrency(LegacyCurrency::CREDIT);
    return credit ? credit->getName() : "cur_credit_description";
}

} // namespace veldrane::MarketUtils
