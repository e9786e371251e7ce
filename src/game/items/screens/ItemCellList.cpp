/*
 * Draws item rows in a list whose cells are reused as it scrolls, and keeps them in step with
 * stock and with each row's own record. The formator binds a cell to a record: it fills the texts,
 * slider and buttons, then attaches click handlers and a listener. Releasing a cell undoes the
 * parts that could act for the old row. Changes to inventory, currency, empire or user refresh the
 * whole list, while a change to one record redraws only that cell's slider and buttons. Because of
 * the reuse, each fill function has to set what an earlier row may have left behind.
 */
#include "game/items/screens/ItemCellList.h"

#include "base/Numbers.h"
#include "framework/data/User.h"
#include "framework/data/WatcherModel.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "game/app/GameUtils.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/currency/IDisplayable.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/items/markets/MarketStoreData.h"
#include "game/items/store/ItemStoreLists.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr double kMostBoughtAtOnce = 9999;

Markup cellOf(std::string_view component) {
    return markup(R"(<div class="item-slot"><component src="{}"/></div>)", component);
}

/// Gives the button in a slot its id and classes, and returns it. The slot's own id stays, so it can be found again.
Subtree styleButton(const Subtree& cell, std::string_view slot, const std::string& id, const std::string& classes) {
    const Ref<rml::Element> button = cell.find(slot)->GetFirstChild();
    button->SetId(id);
    // Replaces all classes at once, so each caller passes the full set. This is also how a button
    // hidden by releaseCell comes back when its cell is bound again.
    button->SetClassNames("button compact stacked " + classes);
    return Subtree(button);
}

// Serves both the header and the empty template; a row without a tip gets the text for an empty
// list.
void fillNote(rml::Element& cell, const Value& row, int) {
    Subtree(&cell).setLocalizedText("note", row["tip"_k] ? row["tip"_k] : Value("item_list_empty"));
}

/// A chest the player holds, laid out as an item's row is: its framed picture, name, description and the one held.
Markup spenderChestCell() {
    return markup(R"(<div class="item-slot"><div class="row">)"
                  R"(<div id="picture" class="cell-picture"/>)"
                  R"(<div class="grow"><div id="name" class="bold"/><div id="detail" class="small muted"/>)"
                  R"(<div id="stock" class="small gold"><div id="owned"/></div></div>)"
                  R"(<div id="action" class="cell-buttons"/>)"
                  R"(</div></div>)");
}

void fillSpenderChest(rml::Element& element, const Value& row, int) {
    const Subtree cell(&element);
    const Value& chest = row["chest"_k];
    cell.setMarkup("picture", ItemDenom::ForceItemImage(chest["image"_k].view()));
    cell.setLocalizedText("name", chest["title"_k]);
    cell.setLocalizedText("detail", chest["description"_k]);
    cell.setLocalizedText("owned", "item_owned", {{"count", comma_format(1)}});
    const double purchased = chest["gold_purchased"_k].number();
    const double required = chest["gold_required"_k].number();
    // Equal amounts count as enough. With 300 bought of 500 required the note shows both figures,
    // and at 500 the use button appears.
    if (purchased < required) {
        // Still locked: the gold bought towards it so far, and nothing to tap until it is enough.
        cell.setMarkup("action",
                       markup(R"(<div class="locked-note">spender_status_locked<br/><val>{} / {}</val></div>)",
                              GameUtils::FormatCurrency(purchased), GameUtils::FormatCurrency(required)));
        // A reused cell may still carry the use handler of an unlocked chest, so an empty one
        // takes its place.
        cell.onClick("action", [] {});
        return;
    }
    cell.setMarkup("action", markup(R"(<div class="button compact primary">btn_use</div>)"));
    // The handler keeps its own copy of the row and hands the row to the function stored in it.
    cell.onClick("action", [row] { row["on_use_func"_k](row); });
}

} // namespace

Markup priceMarkup(std::string_view currencyUid, double amount) {
    return markup(R"(<div class="price"><img class="icon tiny" src="{}"/><val>{}</val></div>)",
                  CurrencyWatcher::GetCurrencyRenderInfo(currencyUid).image, GameUtils::FormatCurrency(amount));
}

// The base view is set up before the templates are added. Each template is filed under a text key,
// "1" for items and the ItemStoreLists numbers for the others, so those numbers must not take the
// value 1.
void ItemCellList::init() {
    LazyView::init();
    addTemplate(
        {.rml = cellOf("item_cell"),
         .formator = [this](rml::Element& cell, const Value& row, int) { bindCell(cell, row.as<ItemCellRecord>()); },
         .onRecycle = [this](rml::Element& cell, const Value&, int) { releaseCell(cell); }},
        "1");
    addTemplate({markup(R"(<div><div id="note" class="list-tip"/></div>)"), fillNote},
                std::to_string(ItemStoreLists::kHeaderTemplate));
    addTemplate({markup(R"(<div><div id="note" class="empty-note"/></div>)"), fillNote},
                std::to_string(ItemStoreLists::kEmptyTemplate));
    addTemplate({spenderChestCell(), fillSpenderChest}, std::to_string(ItemStoreLists::kSpenderChestTemplate));

    // One handler serves all four sources, since owned counts, prices and button states can depend
    // on any of them. It goes through redraw, which holds back during a bulk update.
    const auto onStockChanged = [this] { redraw(); };
    _bulkUpdate.onBulkUpdateLoad();
    _stockListeners += EmpireInventory::_addClassListener(onStockChanged);
    _stockListeners += EmpireCurrency::_addClassListener(onStockChanged);
    _stockListeners += Empire::_addClassListener(onStockChanged);
    _stockListeners += User::_addClassListener(onStockChanged);
}

// Each call wraps the rows in a new model and replaces the whole list.
void ItemCellList::show(const Value& rows) {
    setAllItems(make<WatcherModel>(rows));
}

// The stock listeners go before the base view is shut down, so no change can ask for a refresh of
// a view that is being taken apart. The bulk update call pairs with the one in init.
void ItemCellList::shutdown() {
    _bulkUpdate.onBulkUpdateUnload();
    _stockListeners.clear();
    LazyView::shutdown();
}

void ItemCellList::redraw() {
    // Refreshes when a pending bulk update can be completed now, or when there is none. While one
    // is still running the call does nothing, which spares a redraw for each single change.
    if (!_destroyed && (_bulkUpdate.tryToCompleteBulkUpdate() || !_bulkUpdate.hasBulkUpdate()))
        refresh(true);
}

void ItemCellList::bindCell(rml::Element& element, const Ref<ItemCellRecord>& record) {
    const Subtree cell(&element);
    // Ends the tie to the record shown here before. Otherwise a change to that record would draw
    // its slider and buttons into a cell that now belongs to another.
    _rowListeners.erase(&element);
    // The row answers to its item, as its buttons do, so that a lesson can frame it whole.
    element.SetId(record->def ? std::string(ItemCellList::kRowIdPrefix) + record->def->uid() : std::string());
    // Filling the slider can raise a change event, and the handler left from the previous row
    // would write the new value into the old record. This empty one stands in until the real
    // handler is attached below.
    cell.on("slider", "change", [] {});
    fillItem(cell, *record);
    fillSlider(cell, *record);
    fillButtons(cell, *record);

    cell.onClick("use", [this, record] { _behaviour.use(*record); });
    cell.onClick("get", [this, record] { _behaviour.get(*record); });
    cell.onClick("get_many", [this, record] { buyMany(record); });
    // Stores the choice in the record only. The amount text is written by fillSlider, which the
    // record's listener runs.
    cell.on("slider", "change", [cell, record] { record->select(Value(cell.getValue("slider")).number()); });
    // Stored under the element, so the next bind or the release of this cell can find the listener
    // and end it.
    _rowListeners[&element] = record->addListener([this, cell, record] {
        if (_destroyed)
            return;
        fillSlider(cell, *record);
        fillButtons(cell, *record);
    });
}

void ItemCellList::releaseCell(rml::Element& cell) {
    _rowListeners.erase(&cell);
    // A spare cell must not answer to the ids of an item.
    cell.SetId("");
    // Button ids contain the item's uid, so they are cleared along with the row's id, and the
    // buttons are hidden until the next bind.
    for (const char* slot : {"use", "get", "get_many"})
        styleButton(Subtree(&cell), slot, {}, "hide");
}

void ItemCellList::fillItem(const Subtree& cell, ItemCellRecord& record) const {
    const FavorItem* item = record.def;
    cell.setVisible("stock", item != nullptr);
    // Rows without a catalogue item take their texts from the record itself and show no stock.
    if (!item) {
        cell.setMarkup("picture", ItemDenom::ForceItemImage(record.get("image"_k).view()));
        // Takes off the text class that an item shown earlier in this cell may have added.
        cell.setAttribute("name", "class", "bold");
        cell.setLocalizedText("name", record.get("name"_k));
        cell.setLocalizedText("detail", record.get("description"_k));
        return;
    }
    cell.setMarkup("picture", ItemDenom::GenerateRMLByData(item));
    cell.setAttribute("name", "class", "bold " + ItemDenomUtils::GetDisplayTextClass(item->uid()));
    cell.setText("name", item->localizedName());
    cell.setText("detail", record.get_description ? record.get_description(record) : localize(item->description()));
    // On a market offer the count is what the offer has left, not what the player owns.
    const Ref<MarketItem>& offer = record.black_market_item_info;
    cell.setLocalizedText("owned", offer ? "market_remaining" : "item_owned",
                          {{"count", comma_format(offer ? offer->remaining_count : record.ownedCount())}});
}

void ItemCellList::fillSlider(const Subtree& cell, ItemCellRecord& record) const {
    // Without an item or a sliderMax function the limit is 0, and the slider stays hidden.
    const double most = record.def && _behaviour.sliderMax ? _behaviour.sliderMax(record) : 0;
    record.slider_max = most > 1 ? std::optional(most) : std::nullopt;
    // Done before the early return, so the choice is corrected even when the slider is hidden: a
    // choice of 8 drops to 5 when the limit falls to 5, and to 1 when it falls to 1.
    record.select(clamp(record.selected(), 1, most));
    cell.setVisible("amount_row", most > 1);
    if (most <= 1)
        return;
    // The limit is set before the value, so that a choice above the previous limit isn't cut down
    // to it.
    cell.setAttribute("slider", "max", most);
    cell.setValue("slider", record.selected());
    cell.setText("amount", comma_format(record.selected()));
}

void ItemCellList::fillButtons(const Subtree& cell, const ItemCellRecord& record) const {
    // The uid becomes part of the three button ids, which lets a button be found by its item.
    const std::string uid = record.def ? record.def->uid() : record.get("uid"_k).text();
    const std::string useClasses = ItemCellHelper::GetUseBtnClass(record, *_doc);
    const std::string actionClasses = record.requesting() ? "disabled_btn ignore-clicks" : "";
    // A row without an item brings its own label, and its button is disabled only while a request
    // is running. For an item the helper decides the classes and the list's behaviour gives the
    // label.
    styleButton(cell, "use", "use_btn_" + uid, "primary " + (record.def ? useClasses : actionClasses))
        .setLocalizedText("", record.def ? Value(_behaviour.useLabel) : record.get("label"_k));
    styleButton(cell, "get", "button_" + uid, "premium " + ItemCellHelper::GetGetBtnClass(record, *_doc))
        .setMarkup("", markup("<div>{}</div>{}", localizeMarkup(_behaviour.getLabel), priceOf(record)));
    styleButton(cell, "get_many", "multi_buy_" + uid, ItemCellHelper::GetMultiBuyBtnClass(record));
    cell.setAttribute("owned", "class", ItemCellHelper::GetMiniUseBtnClass(record));
}

// A market offer takes precedence over the item's own costs, so an item on offer never shows its
// catalogue price. A row with neither gets no price.
Markup ItemCellList::priceOf(const ItemCellRecord& record) const {
    if (const Ref<MarketItem>& offer = record.black_market_item_info) {
        const IDisplayable* currency = ItemCellHelper::GetBlackMarketCurrencyOwned(*offer, *_doc);
        // An unresolved currency is passed as an empty uid and a missing sale price as 0, so the
        // button still gets a price element.
        return priceMarkup(currency ? currency->uid() : "",
                           ItemCellHelper::GetBlackMarketSalePrice(*offer, *_doc).value_or(0));
    }
    if (!record.def)
        return {};
    // In the item store the price is what will be charged; elsewhere it is the catalogue cost. An
    // item that costs several currencies gets one price for each.
    const CountMap costs = record.is_item_store ? ItemPurchase::getChargedCosts(*record.def) : record.def->getCosts();
    Markup prices;
    for (const auto& [currency, amount] : costs)
        prices += priceMarkup(currency, amount);
    return prices;
}

void ItemCellList::buyMany(const Ref<ItemCellRecord>& record) {
    const auto buy = [record](const std::string& text) {
        PresetKeyboard::hideKeyboard();
        if (const double count = std::floor(Value(text).number()); count >= 1)
            ItemCellHelper::BuyItem(*record, std::min(count, kMostBoughtAtOnce));
    };
    PresetKeyboard::initNumericKeyboard("2", guard(buy), kMostBoughtAtOnce);
}

} // namespace veldrane
