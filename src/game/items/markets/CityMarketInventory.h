#pragma once

#include "framework/data/SyncedData.h"
#include "game/items/markets/MarketStoreData.h"

namespace veldrane {

/// The stock and prices of one bundle in a city market, keyed by city, event and item.
class CityMarketInventory final : public SyncedRecord<CityMarketInventory> {
public:
    static std::vector<Ref<CityMarketInventory>> GetByCityMarketEvent(int market_event_id);
    static MarketItems GetFormattedItemsByEvent(int market_event_id);

    int city_id() const { return keyInteger(0); }
    int market_event_id() const { return keyInteger(1); }
    int market_item_id() const { return keyInteger(2); }

    // Prices are those of one bundle.

    CountMap getCurrentPrices() const { return prices("current_prices"_k); }
    CountMap getLastPrices() const { return prices("last_prices"_k); }
    CountMap getOriginalPrices() const { return counts("currency_prices"_k); }
    CountMap getTotalCosts(double count) const { return Counts::multiplied(getCurrentPrices(), count); }
    bool isMultiCurrencyPrices() const { return getOriginalPrices().size() > 1; }
    /// Empty for a price in several currencies.
    std::string getCurrencyType() const;

    /// Empty when the catalogue lacks the item.
    Ref<MarketItem> toMarketItem();
    /// For a bundle that is shown as its only item.
    void setDescription(const Value& description) { write("description"_k, description); }

private:
    void init() override;
    bool _update(const Delta& what) override;
    /// Shows bindings a price in one currency as plain fields.
    void setExtraFields();
    CountMap prices(Key map) const;
};

} // namespace veldrane
