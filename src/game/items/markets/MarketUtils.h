#pragma once

#include "base/Signal.h"
#include "game/items/markets/MarketStoreData.h"

namespace veldrane {
class Fields;
class StaticData;
} // namespace veldrane

/// What the black market and the city market share.
namespace veldrane::MarketUtils {

enum class MARKET_STATE { PENDING = 1, OPEN = 2, CLOSING = 3, CLOSED = 4, DESPAWNED = 5 };

inline constexpr int NUMBER_OF_MARKET_TAB = 4;

/// Empty when the catalogue lacks the entry's item.
Ref<MarketItem> formatFavorItemForMarket(const Fields& entry, int market_item_id);
/// For a black market's map of inventory entries.
MarketItems formatFavorItemsForMarket(const Value& inventory_items);

/// The currency, item or unit that a price names; null when there is none.
const StaticData* getMarketCurrency(std::string_view uid);

/// Each is optional.
struct Handlers {
    std::function<void()> market_event_handlers;
    std::function<void()> empire_market_handlers;
    std::function<void()> empire_market_data_handlers;
    std::function<void()> market_handlers;
    std::function<void()> inventory_item_handlers;
    std::function<void()> inventory_handlers;
    std::function<void(const CityMarketInventory&)> city_market_inventory_handlers;
    std::function<void()> city_market_inventory_class_handlers;
    std::function<void()> solo_event_handlers;
};

void marketAddListener(Connections& listeners, const Handlers& handlers);
inline void marketRemoveListener(Connections& listeners) {
    listeners.clear();
}

struct Transition {
    /// Nothing once the event is over.
    std::optional<MARKET_STATE> state;
    double time = 0;
};

Transition getNextStateAndTransitionTime(const std::optional<MarketEvent>& event);

/// 0 until the account has been fetched, which this sets going.
double getUpdatedCredits();
/// A text key.
std::string getMarketCreditName();

} // namespace veldrane::MarketUtils
