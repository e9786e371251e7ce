/*
 * Turns the synced records of an event into market items and settles which currency each is priced
 * in. The original prices decide: a single entry names the currency, the other price maps are cut
 * down to it, and each accepted update copies its amounts into plain fields. Conversion to a
 * market item reads both forms.
 */
#include "game/items/markets/CityMarketInventory.h"

#include "game/items/markets/MarketUtils.h"

namespace veldrane {

std::vector<Ref<CityMarketInventory>> CityMarketInventory::GetByCityMarketEvent(int market_event_id) {
    auto records = GetAll();
    std::erase_if(records, [&](const auto& record) { return record->market_event_id() != market_event_id; });
    return records;
}

MarketItems CityMarketInventory::GetFormattedItemsByEvent(int market_event_id) {
    MarketItems items;
    for (const Ref<CityMarketInventory>& record : GetByCityMarketEvent(market_event_id)) {
        if (const Ref<MarketItem> item = record->toMarketItem())
            items.push_back(item);
    }
    return items;
}

std::string CityMarketInventory::getCurrencyType() const {
    const CountMap original = getOriginalPrices();
    return original.size() == 1 ? original.begin()->first : "";
}

Ref<MarketItem> CityMarketInventory::toMarketItem() {
    const Ref<MarketItem> item = MarketUtils::formatFavorItemForMarket(*this, market_item_id());
    if (!item)
        return {};
    item->record = this;
    item->market_favor_costs = getCurrentPrices();
    item->last_prices = getLastPrices();
    item->original_prices = getOriginalPrices();
    // For several currencies the single-price fields are left alone, and only the maps hold the
    // prices.
    if (!isMultiCurrencyPrices()) {
        item->currency_type = getCurrencyType();
        item->market_favor_cost = number("current_price"_k);
        item->last_price = number("last_price"_k);
        item->original_price = number("price"_k);
    }
    return item;
}

void CityMarketInventory::init() {
    write("city_id"_k, city_id());
    write("market_event_id"_k, market_event_id());
    write("market_item_id"_k, market_item_id());
}

bool CityMarketInventory::_update(const Delta& what) {
    // The base class goes first, since the plain fields are derived from the maps that the update
    // brings.
    if (!SyncedData::_update(what))
        return false;
    setExtraFields();
    return true;
}

void CityMarketInventory::setExtraFields() {
    const std::string currency = getCurrencyType();
    if (currency.empty())
        return;
    write("currency_type"_k, currency);
    write("price"_k, field("currency_prices"_k)[currency]);
    write("current_price"_k, field("current_prices"_k)[currency]);
    write("last_price"_k, field("last_prices"_k)[currency]);
}

CountMap CityMarketInventory::prices(Key map) const {
    CountMap all = counts(map);
    // getCurrencyType reads the original prices through counts(), not through this method;
    // otherwise the two would call each other without end. With an original price in gold only,
    // current prices of gold 80 and gems 5 give gold 80.
    if (const std::string currency = getCurrencyType(); !currency.empty())
        std::erase_if(all, [&](const auto& price) { return price.first != currency; });
    return all;
}

} // namespace veldrane
