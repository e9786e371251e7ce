#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/net/NetRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class CityMarketInventory;
class FavorItem;
class MarketPage;
struct Price;

/// An item as one market offers it. The definition is shared; the stock and the prices are this market's.
struct MarketItem final : Object {
    const FavorItem* def = nullptr;
    double remaining_count = 0;
    double priority = 0;
    /// 0 in a market without tabs.
    int tab = 0;

    // The rest is the city market's. The black market's prices are in its catalogue.

    Weak<CityMarketInventory> record;
    CountMap market_favor_costs;
    CountMap last_prices;
    CountMap original_prices;
    /// For a price in one currency; otherwise empty and 0.
    std::string currency_type;
    double market_favor_cost = 0;
    double last_price = 0;
    double original_price = 0;
};

using MarketItems = std::vector<Ref<MarketItem>>;

/// The time of a market.
struct MarketEvent {
    int event_id = 0;
    double first_visible = 0;
    double start_time = 0;
    double end_time = 0;
};

/// How a market request is sent and heard of.
struct MarketHandler {
    NetCallback callback;
    NetErrorCallback _onError;
    bool _noqueue = false;
    /// Runs just before the request goes out.
    std::function<void()> preProcess;
};

/// What the market page gets as `custom_market_data`, from the city market or the black market.
struct MarketStoreData final : Object {
    /// The price of one piece that the player has agreed to. Without one the market states its present price.
    using AcceptedPrice = std::optional<CountMap>;

    struct EmptyNote {
        std::string display_text;
        bool hide_item = false;
    };

    /// The data among a document's parameters, if any.
    static Ref<MarketStoreData> Of(const Value& params) { return params["custom_market_data"_k].as<MarketStoreData>(); }

    std::optional<MarketEvent> active_event;
    MarketItems market_items;
    bool show_tabs = false;
    bool hide_header_timer = false;
    std::function<void(MarketPage&, const MarketItem&, double count, MarketHandler, const AcceptedPrice&, int eventId)>
        market_purchase_callback;
    std::function<void(MarketPage&)> setup_market_callback;
    std::function<void(MarketPage&)> tear_down_market_callback;
    std::function<Price(const MarketItem&)> format_price_callback;
    /// May be absent.
    std::function<EmptyNote(EmptyNote)> no_item_display_callback;
    /// Asks for the player's last purchases in markets of this kind; absent where they keep none.
    std::function<void(MarketHandler)> purchase_history_callback;
};

} // namespace veldrane
