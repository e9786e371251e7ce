/*
 * Shows a market's offers and keeps them in step with the updates that arrive while the page is
 * open. showOffers turns each offer into a cell and places it in the store table or in _bundles,
 * depending on whether the offer is tied to a city market record. Both kinds are bought through
 * buy, while price questions go through offer, which asks the player before the purchase runs. The
 * update methods either rebuild everything with showOffers, redraw the table or refresh a single
 * bundle. They read _market and _list, so onLoad has to fill these first.
 */
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/markets/CityMarketController.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/ComMarketItem.h"
#include "game/items/markets/MarketPage.h"
#include "game/items/screens/ItemCellList.h"
#include "game/items/screens/ItemScreens.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// The limit is the lowest of the remaining count and, for each currency with a price, the whole
// pieces its balance can pay for. With 10 left, a price of 20 and a balance of 70, floor(70 / 20)
// makes it 3, and a selection of 5 drops to 3. A price of zero sets no limit and must not become a
// divisor. With a limit of 0 the lower bound falls to 0 as well, which keeps the clamp range
// valid.
void updateMaxPurchasable(ItemCellRecord& cell) {
    const MarketItem& offer = *cell.black_market_item_info;
    double most = offer.remaining_count;
    for (const auto& [currency, price] : offer.market_favor_costs) {
        if (price > 0)
            most = std::min(most, std::floor(CurrencyWatcher::GetAmount(currency) / price));
    }
    cell.set("max_purchasable"_k, most);
    cell.select(clamp(cell.selected(), std::min(1.0, most), most));
}

// The prices are per piece and are multiplied here, so a price of 20 with a count of 3 shows as
// 60.
Markup pricesMarkup(const CountMap& prices, double count = 1) {
    Markup all;
    for (const auto& [currency, price] : prices)
        all += priceMarkup(currency, price * count);
    return markup("<div class='prices'>{}</div>", all);
}

/// The page of both markets: the black market's offers are item cells, the city market's are bundles.
class MarketStorePage final : public MarketPage {
    void onLoad() override {
        _market = MarketStoreData::Of(data());
        _list = make<ItemCellList>(
            find("store_table"),
            ItemCellList::Behaviour{.use = [](ItemCellRecord&) {}, .get = [this](ItemCellRecord& cell) { buy(cell); }});
        publish("getTopTitle", [] { return localize("market_title"); });
        // The element is bound once to this one object, so showOffers has to clear and refill it
        // rather than put a new one in its place.
        bindElement("bundles", {{"bundles", _bundles}});
        onClick("balance", LegacyCurrency::LoadCurrencyBalancePopup);
        setVisible("history_btn", bool(_market->purchase_history_callback));
        if (_market->purchase_history_callback)
            onClick("history_btn", [this] { askHistory(); });
        showOffers();
        _market->setup_market_callback(*this);
        // With tabs the offers are already on show and are sorted again once the city market data
        // has answered, because showOffers reads the tab order from the controller's state. The
        // market needs an active event here.
        if (_market->show_tabs) {
            CityMarketController::PrepareCityMarketData(
                *this, {.callback = [this](const Value&) { showOffers(); }, ._noqueue = true},
                _market->active_event->event_id);
        }
    }

    void onUnload() override { _market->tear_down_market_callback(*this); }

    void askHistory() {
        _market->purchase_history_callback({.callback = guard([](const Value& answer) { showHistory(answer); })});
    }

    /// The purchases as the market lists them, newest first: what, how many, and what they cost.
    static void showHistory(const Value& answer) {
        Markup rows;
        for (const Value& purchase : answer["history"_k].items()) {
            // An item that the catalogue does not know is still listed, under the uid that came
            // with the purchase.
            const FavorItem* item = FavorItem::Get(purchase["item_id"_k].text());
            const Markup line = localizeMarkup(
                "market_history_row", {{"count", comma_format(purchase["item_count"_k].number(1))},
                                       {"name", item ? item->localizedName() : purchase["item_uid"_k].text()}});
            // The row shows the cost of the whole purchase: a price of 30 with a count of 4 gives
            // 120. A purchase without a count is taken as one piece, here as in the text.
            rows += markup("<p class='history_row'>{}{}</p>", line,
                           priceMarkup(purchase["currency_type"_k].text(),
                                       purchase["price"_k].number() * purchase["item_count"_k].number(1)));
        }
        CommonPopups::Ok({.title = "market_history",
                          .description = rows.empty() ? DisplayText("market_history_empty") : DisplayText(rows)});
    }

    void buy(ItemCellRecord& cell) { ItemCellHelper::BuyAndUseItem(cell, document()); }

    void showOffers() {
        // The market may replace the default note, and through hide_item it may also hold back the
        // offers, which then counts as an empty market below.
        MarketStoreData::EmptyNote note{localize("item_list_empty")};
        if (_market->no_item_display_callback)
            note = _market->no_item_display_callback(note);
        // This is a copy, so sorting it leaves the order in _market alone.
        MarketItems offers = note.hide_item ? MarketItems() : _market->market_items;
        const Value tabOrder = CityMarketController::state()->get("tab_order"_k);
        // The sort key is the tab's place, then the priority. A tab missing from the tab order
        // uses its own number: if the order maps tab 7 to 1 and does not name tab 2, their keys
        // begin with 1 and 2, so they trade places.
        sortBy(offers, [&](const Ref<MarketItem>& offer) {
            return std::pair(tabOrder[std::to_string(offer->tab)].integer(offer->tab), offer->priority);
        });

        Value rows = Value::list();
        _bundles->clear();
        for (const Ref<MarketItem>& offer : offers) {
            const auto cell = make<ItemCellRecord>(offer->def);
            cell->black_market_item_info = offer;
            // An offer without a living city market record becomes a table row. For the others
            // asBundle can count on the record being there.
            if (offer->record.expired())
                rows.push(cell);
            else
                _bundles->append(asBundle(cell));
        }
        _list->show(rows);
        // The table gives way as soon as there is one bundle. Without offers it stays visible,
        // empty, together with the note.
        setVisible("store_table", _bundles->empty());
        setVisible("bundles", !_bundles->empty());
        setVisible("no_items", offers.empty());
        setText("no_items", note.display_text);
    }

    Ref<ItemCellRecord> asBundle(const Ref<ItemCellRecord>& cell) {
        const Ref<CityMarketInventory> record = cell->black_market_item_info->record.lock();
        // These functions are stored in the cell itself, so they hold it weakly. A strong
        // reference would make the cell keep itself alive after _bundles has let go of it.
        const auto withCell = [weak = Weak(cell.get())](std::function<void(ItemCellRecord&)> action) {
            return Value::function([weak, action] { action(*weak.lock()); });
        };
        // A bundle of several items has a name of its own.
        cell->set("items"_k, record->has("name"_k) ? cell->def->field("contents"_k) : Value{{cell->def->uid(), 1}});
        cell->set("market_inv"_k, record);
        // The function returns nothing. It works the limit out again from the current balances and
        // leaves it in the cell's max_purchasable.
        cell->set("get_max_purchasable"_k, withCell(updateMaxPurchasable));
        cell->set("on_buy"_k, withCell(guard([this](ItemCellRecord& bundle) { buy(bundle); })));
        showTerms(*cell);
        return cell;
    }

    // Price and limit both come from the offer's costs, so they are renewed together whenever the
    // cell gets a new offer.
    static void showTerms(ItemCellRecord& cell) {
        cell.set("price"_k, pricesMarkup(cell.black_market_item_info->market_favor_costs).toValue());
        updateMaxPurchasable(cell);
    }

    void showPriceChangePopup(const ItemCellRecord& record, Purchase purchase, std::function<void()> cancel) override {
        // An offer without costs of its own gets a single price from the market's callback. It is
        // written into a copy, so the offer stays without costs.
        CountMap prices = record.black_market_item_info->market_favor_costs;
        if (prices.empty()) {
            const Price price = _market->format_price_callback(*record.black_market_item_info);
            prices[price.currency] = price.amount;
        }
        offer("market_confirm_text", record, prices, std::move(purchase), std::move(cancel));
    }

    void processPurchaseResponse(const Value& response, Purchase purchase, const ItemCellRecord& record) override {
        // Other results need no answer from the page. On a changed price the same purchase is
        // offered again, now with the prices from the response.
        if (response["result"_k] == "price_changed")
            offer("market_price_changed_text", record, Counts::fromValue(response["prices"_k]), std::move(purchase),
                  {});
    }

    // The popup shows the total for the selected count, but the purchase receives the prices per
    // piece. With a price of 50 and 2 selected, the player reads 100 and the purchase gets 50.
    static void offer(std::string_view text, const ItemCellRecord& record, const CountMap& prices, Purchase purchase,
                      std::function<void()> cancel) {
        const double count = record.selectedOrOne();
        const Markup question = localizeMarkup(text, {{"count", count}, {"name", record.def->localizedName()}});
        CommonPopups::Confirm({.title = "market_title",
                               .content = markup("<p>{}</p>{}", question, pricesMarkup(prices, count)),
                               .ok_title = "btn_buy",
                               .ok_func = [purchase, prices] { purchase(prices); },
                               .onunload_func = std::move(cancel)});
    }

    void marketUpdateEventTimer() override {
        hide("market_timer");
        if (!_market->hide_header_timer)
            ComMarketItem::timerSetup(find("market_timer"), _market->active_event,
                                      guard([this] { followCityMarket(); }));
    }

    /// The news of the next city market may come while the clock still shows the current one running, so the page
    /// looks again for its market each time the one it shows changes state.
    void followCityMarket() {
        // target gives a pointer only if the callback holds a plain function of exactly this type,
        // and null for a lambda. The address then tells whether this page belongs to the city
        // market, and other markets do nothing here.
        const auto* const setUp = _market->setup_market_callback.target<void (*)(MarketPage&)>();
        if (setUp && *setUp == &CityMarketController::SetUpMarket)
            cityMarketEventUpdate();
    }

    void marketUpdateEmpireMarket() override {
        setMarkup("balance", priceMarkup(LegacyCurrency::CREDIT, CurrencyWatcher::GetAmount(LegacyCurrency::CREDIT)));
        _list->redraw();
    }

    void marketUpdateEmpireMarketData() override { showOffers(); }
    void marketGeneralUpdate() override { showOffers(); }
    void marketUpdateInventoryItem() override { _list->redraw(); }

    void marketUpdateInventory(MarketItems offers) override {
        _market->market_items = std::move(offers);
        showOffers();
    }

    void cityMarketUpdateInventoryItem(const CityMarketInventory& record) override {
        for (const Value& bundle : _bundles->items()) {
            const Ref<ItemCellRecord> cell = bundle.as<ItemCellRecord>();
            const Ref<CityMarketInventory> shown = cell->black_market_item_info->record.lock();
            // Records are matched by identity. A bundle whose record is gone yields null here and
            // is passed over as well.
            if (shown.get() != &record)
                continue;
            // The cell stays and only its offer is exchanged, so the player's selection survives
            // unless the new limit cuts it.
            cell->black_market_item_info = shown->toMarketItem();
            showTerms(*cell);
        }
    }

    void onCityMarketChange() override {
        _market->market_items = CityMarketInventory::GetFormattedItemsByEvent(_market->active_event->event_id);
        // Rebuilding makes new cells and loses the selected counts, so it is done only when the
        // number of offers differs from the number of bundles.
        if (_market->market_items.size() != _bundles->size())
            showOffers();
    }

    void cityMarketEventUpdate() override {
        const Ref<MarketStoreData> now = CityMarketController::PrepareMarketStoreData();
        _market->market_items = now ? now->market_items : MarketItems();
        // Without a next market the offers are emptied but the last event stays, as the timer and
        // onCityMarketChange still read it. _market itself is never exchanged, so onUnload tears
        // down with the same data that onLoad set up.
        if (now)
            _market->active_event = now->active_event;
        // This hands the timer the event just taken over, so the next change of state leads back
        // here through followCityMarket.
        marketUpdateEventTimer();
        showOffers();
    }

    Ref<MarketStoreData> _market;
    Ref<ItemCellList> _list;
    Ref<Watcher> _bundles = make<Watcher>();
};

} // namespace

void ItemScreens::RegisterMarketPage() {
    Documents::Register<MarketStorePage>(kMarketPage);
}

} // namespace veldrane
