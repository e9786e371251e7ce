/*
 * Keeps what the server pushes about each black market, and answers the market page and the map
 * tiles from it. A push goes from processRTE to the handler of its event, which stores into
 * _markets and then posts a notification. Questions about the current market start at
 * GetCurrentAccessibleMarket, whose key picks the entry in _markets, so they come back empty while
 * the hero is outside. PrepareMarketStoreData gives the page its data and callbacks; SetUpMarket
 * connects it to the notifications until TearDownMarket.
 */
#include "game/items/markets/MarketController.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/markets/MarketPage.h"
#include "game/items/markets/MarketUtils.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

// The key must match EmpireMarketData::getMarketKey, province first and then market id, or lookups
// for the hero's market miss. The id goes by "id" in a pushed market and by "market_model_id" in a
// tile. Without that field the key is the word "empty".
std::string marketKey(const Fields& source, Key idField) {
    return source.has(idField) ? SyncedData::MakeKey(source.integer("province_id"_k), source.integer(idField))
                               : "empty";
}

std::string tileKey(const Fields& tile, Key idField) {
    return SyncedData::MakeKey(tile.integer("province_id"_k), tile.integer("chunk_id"_k), tile.integer(idField));
}

void post(std::string_view notification, const Value& values = {}) {
    ZRNotificationCenter::GetInstance().post(notification, values);
}

void sendUnqueued(std::string controller, std::string action, Value params) {
    NetController::GetInstance().netRequest({.controller = std::move(controller),
                                             .action = std::move(action),
                                             .params = std::move(params),
                                             ._noqueue = true});
}

void pushPurchaseToast(const FavorItem& item, double count) {
    Toasts::pushToastWithOptions({.unlocalized_title = "toasts_purchase_title",
                                  .content = {"toasts_purchase_description",
                                              {{"purchase_quantity", count}, {"item_name", item.localizedName()}}},
                                  .image_name = item.getImage(),
                                  .sound = Sounds::itemBuy,
                                  .background = item.text("background"_k),
                                  .item_uid = item.uid()});
}

} // namespace

MarketController::MarketController() {
    for (const char* event : {EVENT_MARKET_CATALOG_UPDATE, EVENT_MARKET_INVENTORY_UPDATE,
                              EVENT_MARKET_INVENTORY_ITEM_UPDATE, EVENT_MARKET_GENERAL_UPDATE}) {
        _observers += RTE::addObserver(
            event, [this](const std::string& node, const Value& payload) { processRTE(node, payload); });
    }
    _observers += ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationForeground,
                                                                  [this] { onApplicationForeground(); });
}

void MarketController::processRTE(std::string_view node, const Value& payload) {
    if (node == EVENT_MARKET_CATALOG_UPDATE)
        processMarketCatalogUpdate(payload);
    else if (node == EVENT_MARKET_INVENTORY_UPDATE)
        processMarketInventoryUpdate(payload);
    else if (node == EVENT_MARKET_INVENTORY_ITEM_UPDATE)
        processMarketInventoryItemUpdate(payload);
    else if (node == EVENT_MARKET_GENERAL_UPDATE)
        processMarketGeneralUpdate(payload);
}

// Files the pushed market under its key, making the entry on first sight, and replaces only the
// general fields: catalogue and stock stay until their own push. The reference stays valid when
// other markets are added, since std::map does not move its entries.
MarketController::Market& MarketController::storeGeneral(const Value& payload) {
    const Fields general(payload["market"_k]);
    Market& market = _markets[marketKey(general, "id"_k)];
    market.general = general;
    return market;
}

void MarketController::processMarketCatalogUpdate(const Value& payload) {
    storeGeneral(payload).catalog = payload["catalog"_k];
    post(NOTIF_MARKET_CATALOG_UPDATE);
}

void MarketController::processMarketInventoryUpdate(const Value& payload) {
    Market& market = storeGeneral(payload);
    market.rawInventory = payload["inventory"_k];
    market.inventory = MarketUtils::formatFavorItemsForMarket(market.rawInventory);
    post(NOTIF_MARKET_INVENTORY_UPDATE);
}

void MarketController::processMarketInventoryItemUpdate(const Value& payload) {
    const Fields entry(payload["inventory_item"_k]);
    if (!entry.exists())
        return;
    const int id = entry.integer("market_item_id"_k);
    Market& market = storeGeneral(payload);
    // The raw table and the offers are both changed, so that offers rebuilt later start from the
    // same stock. An item with id 42 goes under the key "42". Before the whole stock has come
    // there is no table, and nothing is stored.
    if (market.rawInventory.isTable())
        market.rawInventory.set(std::to_string(id), entry.values());
    // The offers are shared by reference, so a page that took them from getMarketInventory has the
    // new count at once. An id that is not among them adds no offer, yet the notification still
    // goes out.
    for (const Ref<MarketItem>& item : market.inventory) {
        if (item->def->id() == id)
            item->remaining_count = entry.number("remaining_count"_k);
    }
    post(NOTIF_MARKET_INVENTORY_ITEM_UPDATE,
         {{"item_id", id}, {"remaining_count", entry.integer64("remaining_count"_k)}});
}

void MarketController::processMarketGeneralUpdate(const Value& payload) {
    if (!payload["market"_k].isTable())
        return;
    const Fields general = storeGeneral(payload).general;
    post(NOTIF_MARKET_GENERAL_UPDATE,
         {{"occupancy", general.integer("occupancy"_k)}, {"market_state", general.integer("market_state"_k)}});
}

void MarketController::onApplicationForeground() {
    if (GameFeatureProvince::isActive("BlackMarketFeature"))
        _sync();
}

// One request serves all who ask while it runs: the callback joins the list before the check, so a
// late caller is answered by the request already out. A sync that nobody awaits, such as the one
// on return to the foreground, goes out with _noqueue set. Success and failure both end in
// _finishedSync.
void MarketController::_sync(NetCallback callback) {
    const bool awaited = bool(callback);
    if (awaited)
        _syncCallbacks.push_back(std::move(callback));
    if (_syncRequest)
        return;
    _syncRequest = NetController::GetInstance().netRequest(
        {.controller = "market",
         .action = "sync",
         .callback = guard([this](const Value& data) { _finishedSync(data); }),
         ._onError = guard([this](const NetError& error) { _finishedSync(error.payload); }),
         ._noqueue = !awaited});
}

void MarketController::_finishedSync(const Value& data) {
    // The marker is cleared and the list emptied before any callback runs. A callback can thus
    // call _sync again: it starts a new request and joins a fresh list instead of growing the one
    // being walked.
    _syncRequest = {};
    for (const NetCallback& callback : std::exchange(_syncCallbacks, {}))
        callback(data);
}

// A callback cannot count on server data: with the account at hand it gets an empty value through
// the scheduler, and otherwise whatever the sync brought, an error's payload included.
Ref<EmpireMarket> MarketController::lazySyncEmpireMarket(NetCallback callback) {
    const Ref<EmpireMarket> account = EmpireMarket::Get();
    if (!account)
        _sync(std::move(callback));
    else if (callback)
        TaskScheduler::GetInstance().spawn([callback] { callback({}); });
    return account;
}

double MarketController::getPriceForRemaining(const Fields& catalog_item, double remaining_count) {
    const double price = catalog_item.number("price"_k);
    if (!GameFeatureProvince::isActive("DynamicPricingFeature"))
        return price;

    // A sold-out item shows the price of its last piece.
    const double remaining = remaining_count > 0 ? remaining_count : 1;
    // Step 2 is tried first, so it wins where both thresholds are met. Take price 15, count 10,
    // thresholds 0.2 and 0.5 and multipliers 2 and 1.5 for steps 2 and 1: with 2 left, 2 <= 2
    // gives 30; with 4 left, 4 <= 5 gives floor(22.5) = 22; with 6 left the price stays 15.
    // Thresholds are rounded down too, so count 3 with 0.2 gives 0 and no whole piece reaches that
    // step. A multiplied price is at least 1.
    for (const auto& [threshold, multiplier] :
         {std::pair("price_change_2"_k, "multiplier_2"_k), std::pair("price_change_1"_k, "multiplier_1"_k)}) {
        if (remaining <= std::floor(catalog_item.number("count"_k) * catalog_item.number(threshold)))
            return std::max(1.0, std::floor(price * catalog_item.number(multiplier)));
    }
    return price;
}

void MarketController::purchaseItem(const MarketItem& item, double item_count, MarketHandler data,
                                    std::optional<double> accepted_price) const {
    const Ref<EmpireMarketData> market = EmpireMarketData::GetCurrentAccessibleMarket();
    if (!market)
        return;
    const FavorItem* def = item.def;
    // A price the player has accepted wins. Without one it is worked out from the catalogue and
    // the remaining count; an item missing from the catalogue takes the cost on the offer, because
    // GetPriceAndCurrency would give an empty price for it.
    if (!accepted_price)
        accepted_price = getCatalogItem(def->id()).exists() ? GetPriceAndCurrency(item).amount : item.market_favor_cost;

    // The answer comes after this call has returned, so the lambda keeps the callback, the
    // definition pointer and the count, and does not refer to item. The caller hears first; the
    // toast follows only on "success".
    const auto onAnswer = [callback = std::move(data.callback), def, item_count](const Value& response) {
        if (callback)
            callback(response);
        if (response["result"_k] == "success")
            pushPurchaseToast(*def, item_count);
    };
    NetController::GetInstance().netRequest({.controller = "market",
                                             .action = "purchase_item",
                                             .params = {{"province_id", market->province_id()},
                                                        {"market_id", market->market_model_id()},
                                                        {"item_id", def->id()},
                                                        {"item_uid", def->uid()},
                                                        {"item_count", item_count},
                                                        {"expected_price", accepted_price}},
                                             .callback = onAnswer,
                                             ._onError = std::move(data._onError),
                                             ._noqueue = true});
}

void MarketController::purchaseHistory(MarketHandler data) const {
    NetController::GetInstance().netRequest({.controller = "market",
                                             .action = "get_purchase_history",
                                             .callback = std::move(data.callback),
                                             ._onError = std::move(data._onError)});
}

Ref<MarketStoreData> MarketController::PrepareMarketStoreData() {
    MarketController& self = getInstance();
    const auto data = make<MarketStoreData>();
    data->hide_header_timer = !self.isCityOnHomeProvince();
    data->active_event = self.getVisibleEvent();
    data->market_items = self.getMarketInventory(true);
    data->market_purchase_callback = [](MarketPage&, const MarketItem& item, double count, MarketHandler handler,
                                        const MarketStoreData::AcceptedPrice& accepted, int) {
        // An empty map counts as no stated price. Otherwise only the first amount is passed on, as
        // a black market price is in one currency.
        const bool stated = accepted && !accepted->empty();
        getInstance().purchaseItem(item, count, std::move(handler),
                                   stated ? std::optional(accepted->begin()->second) : std::nullopt);
    };
    data->setup_market_callback = SetUpMarket;
    data->tear_down_market_callback = TearDownMarket;
    data->format_price_callback = GetPriceAndCurrency;
    data->no_item_display_callback = GetNoItemTextAndStatus;
    data->purchase_history_callback = [](MarketHandler handler) { getInstance().purchaseHistory(std::move(handler)); };
    return data;
}

// The listeners are in place before the first refresh and before the server is told of the entry,
// so a push that follows finds the page listening. The handlers hold the page by reference, so
// their connections must not outlive it. Without an event or a market the id is sent as 0.
void MarketController::SetUpMarket(MarketPage& page) {
    page.marketUpdateEventTimer();
    MarketUtils::marketAddListener(
        page.marketListeners,
        {.empire_market_handlers = [&page] { page.marketUpdateEmpireMarket(); },
         .empire_market_data_handlers = [&page] { page.marketUpdateEmpireMarketData(); },
         .market_handlers = [&page] { page.marketGeneralUpdate(); },
         .inventory_item_handlers = [&page] { page.marketUpdateInventoryItem(); },
         // A push of the whole stock makes new offers, which the item updates then change.
         .inventory_handlers = [&page] { page.marketUpdateInventory(getInstance().getMarketInventory()); }});
    page.marketGeneralUpdate();
    page.marketUpdateEmpireMarket();

    const Ref<EmpireMarketData> market = EmpireMarketData::GetCurrentAccessibleMarket();
    sendUnqueued("market", "on_market_enter",
                 {{"event_id", getInstance().getVisibleEvent().value_or(MarketEvent()).event_id},
                  {"market_id", market ? market->market_model_id() : 0}});
}

void MarketController::TearDownMarket(MarketPage& page) {
    MarketUtils::marketRemoveListener(page.marketListeners);
}

Price MarketController::GetPriceAndCurrency(const MarketItem& item) {
    const Fields entry = getInstance().getCatalogItem(item.def->id());
    if (!entry.exists())
        return {};
    return {getPriceForRemaining(entry, item.remaining_count), entry.text("currency_type"_k)};
}

// The first condition that fails decides the text: a city away from home comes before a closed
// event, and that before a hero outside. Each of them sets hide_item; if none applies, the note
// comes back as given.
MarketStoreData::EmptyNote MarketController::GetNoItemTextAndStatus(MarketStoreData::EmptyNote note) {
    const MarketController& self = getInstance();
    if (!self.isCityOnHomeProvince())
        return {localize("market_not_on_home_province"), true};
    if (!self.isEventActive())
        return {localize("market_closed_tip"), true};
    if (!self.isHeroInsideMarket())
        return {localize("market_hero_occupy_tip"), true};
    return note;
}

// Compares province, chunk and tile id, so equal tile ids in different chunks do not match. The
// market side comes from the pushed general fields, so the answer is false until they have
// arrived. If a tile has both "id" and "tile_id", "id" is used.
bool MarketController::isHeroOnTile(const Fields& tile) const {
    const Fields market = getMarket();
    return market.exists() && tile.exists() &&
           tileKey(market, "tile_id"_k) == tileKey(tile, tile.has("id"_k) ? "id"_k : "tile_id"_k);
}

bool MarketController::isCityOnHomeProvince() const {
    return City::current()->isInHomeProvince();
}

bool MarketController::isCreatureDefeated(const Fields& tile) const {
    const Ref<EmpireMarketData> market = EmpireMarketData::GetByTile(tile);
    return market && market->health() <= 0;
}

bool MarketController::isMarketClosed(const Fields& tile) const {
    return MarketUtils::MARKET_STATE(tile.integer("market_state"_k)) != MarketUtils::MARKET_STATE::OPEN;
}

Fields MarketController::getMarketByTile(const Fields& tile) const {
    const Market* market = findMarket(marketKey(tile, "market_model_id"_k));
    return market ? market->general : Fields();
}

MarketController::Health MarketController::getCreatureHealthForTile(const Fields& tile) const {
    if (const Ref<EmpireMarketData> market = EmpireMarketData::GetByTile(tile))
        return {market->health(), market->max_health()};
    // With no record of progress the creature is at full health. A tile without a positive
    // max_health counts as 1 of 1, which keeps this maximum from being 0 for a caller that divides
    // by it.
    const double full = tile.number("max_health"_k) > 0 ? tile.number("max_health"_k) : 1;
    return {full, full};
}

void MarketController::enterMarket(const Fields& tile, bool full_energy) const {
    sendUnqueued("march", "go_to_market", {{"tile_key", tileKey(tile, "tile_id"_k)}, {"full_energy", full_energy}});
}

void MarketController::exitMarket(const Fields& tile) const {
    if (const Ref<EmpireMarketData> market = EmpireMarketData::GetCurrentAccessibleMarket())
        sendUnqueued("march", "recall", {{"army_id", market->armyKey()}, {"tile_key", tileKey(tile, "id"_k)}});
}

// The visible event may still be counting down to its start, so the times are checked as well.
// Both bounds are strict: at start_time or end_time itself the event is not active.
bool MarketController::isEventActive() const {
    const std::optional<MarketEvent> event = getVisibleEvent();
    const double now = serverTime();
    return event && event->start_time < now && now < event->end_time;
}

std::optional<MarketEvent> MarketController::getVisibleEvent() const {
    const auto visible = GameEvents::GetVisibleEventOrCountdown(GameEvents::kEventTypeMarket).events;
    if (visible.empty())
        return std::nullopt;
    const GameEvents& event = *visible.front();
    return MarketEvent{event.event_id(), event.first_visible(), event.start_time(), event.end_time()};
}

const MarketController::Market* MarketController::findMarket(const std::string& key) const {
    const auto found = _markets.find(key);
    return found == _markets.end() ? nullptr : &found->second;
}

const MarketController::Market* MarketController::accessibleMarket() const {
    const Ref<EmpireMarketData> inside = EmpireMarketData::GetCurrentAccessibleMarket();
    return inside ? findMarket(inside->getMarketKey()) : nullptr;
}

Fields MarketController::getMarket() const {
    const Market* market = accessibleMarket();
    return market ? market->general : Fields();
}

Fields MarketController::getCatalogItem(int market_item_id) const {
    const Market* market = accessibleMarket();
    return Fields(market ? market->catalog[std::to_string(market_item_id)] : Value());
}

// The list is a copy, but its offers are the stored ones. A forced rebuild or a push of the whole
// stock replaces them, and offers handed out earlier then no longer follow the item updates. If
// nothing has been pushed for this market yet, an empty entry is made.
MarketItems MarketController::getMarketInventory(bool forceUpdate) {
    const Ref<EmpireMarketData> inside = EmpireMarketData::GetCurrentAccessibleMarket();
    if (!inside)
        return {};
    Market& market = _markets[inside->getMarketKey()];
    if (forceUpdate)
        market.inventory = MarketUtils::formatFavorItemsForMarket(market.rawInventory);
    return market.inventory;
}

} // namespace veldrane
