#include "game/store/screens/GoldStorePage.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesData.h"
#include "game/store/SalesEventHandler.h"
#include "game/store/SalesSearchUIState.h"
#include "game/store/StoreFrontTab.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

namespace veldrane::GoldStorePage {

namespace {

constexpr std::string_view kTabs = "store_tabs";
constexpr std::string_view kSubtabs = "store_subtabs";
constexpr std::string_view kList = "store_list";

std::string cellId(std::int64_t fpId) {
    return "sale_" + std::to_string(fpId);
}

/// The operators' title, or the name of the first item.
std::string titleOf(const EmpireInAppSale& sale) {
    const Value contents = sale.getOrderedContents();
    const Value first = contents.size() > 0 ? contents.at(0) : Value();
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale.text_pairs());
    if (const auto title = pairs.find("sale_text_title"); title != pairs.end())
        return localize(title->second, {{"count", comma_format(first["amount"_k].number())}});
    const StaticData* item = StaticData::FetchByUID(first["uid"_k].text());
    return item ? localize(item->text("name"_k)) : localize("store_page_short_name");
}

std::string contentsOf(const EmpireInAppSale& sale) {
    std::string text;
    for (const Value& entry : sale.getOrderedContents().items()) {
        const StaticData* item = StaticData::FetchByUID(entry["uid"_k].text());
        if (!text.empty())
            text += ", ";
        text += comma_format(entry["amount"_k].number()) + " " +
                (item ? localize(item->text("name"_k)) : entry["uid"_k].text());
    }
    return text;
}

class Page final : public DocumentController {
    void onLoad() override {
        GoldStoreManager::GetInstance().beginVisit();
        _data = make<GoldStoreSalesData>();
        _search = SalesSearchUIState::create_state();
        _events = make<SalesEventHandler>(_data->w(), _search.record);
        own(_search.record->addListener(guard([this] { render(); })));
        setVisible("search_btn", GameFeatureProvince::isActive("SalesSearchFeature"));
        onClick("search_btn", [this] { _search.record->set("search_mode"_k, true); });
        onClick("search_back", [this] {
            _search.record->set("search_mode"_k, false);
            _search.record->set("search_uid"_k, Value());
        });
        on("search_input", "change",
           [this] { _search.record->set("search_text"_k, std::string(strings::trim(getValue("search_input")))); });
        own(_data->w()->addListener(guard([this] { render(); })));
        own(_data->w()->get("list"_k).as<Watcher>()->addListener(guard([this] { renderList(); })));
        observe(platform::notifications::kProductsLoaded, guard([this] { renderList(); }));
        publish("scrollTo", [this](const Value& fpId) { scrollTo(fpId.integer64()); });
        publish("onHide", [this] { shutdown(); });
        onClick("store_close", [] { GoldStoreScene::hide(); });
        every(1, guard([this] { updateTimes(); }));
        render();
    }

    void onUnload() override {
        shutdown();
        for (auto& [cell, record] : _cells)
            SalesFormatter::Clear(nullptr, *record);
        _cells.clear();
    }

    void shutdown() {
        if (_events)
            std::exchange(_events, nullptr)->shutdown();
        if (_data)
            _data->shutdown();
        if (_search.shutdown)
            std::exchange(_search.shutdown, nullptr)();
    }

    bool searching() const { return _search.record && _search.record->get("search_mode"_k).truthy(); }

    /// The entries on show: the search's while it runs, else those of the selected tab.
    std::vector<Value> shownEntries() const {
        std::vector<Value> entries;
        if (searching()) {
            for (const Value& entry : _search.record->get("sales_list"_k).items())
                entries.push_back(entry);
        } else {
            for (const Value& entry : _data->w()->get("list"_k).as<Watcher>()->items())
                entries.push_back(entry);
        }
        return entries;
    }

    void render() {
        const bool search = searching();
        setVisible("search_bar", search);
        setVisible("search_hint", search);
        setVisible("store_tabs", !search);
        setVisible("store_subtabs", !search);
        if (search)
            setText("search_hint", _search.record->get("search_hint"_k).text());
        renderTabs();
        renderList();
    }

    void renderTabs() {
        removeChildren(kTabs);
        removeChildren(kSubtabs);
        const int selected = _data->w()->get("tab_id"_k).integer();
        const int selectedSub = _data->w()->get("sub_tab_id"_k).integer();
        for (const EmpireInAppSale::Tab& tab : _data->tabs()) {
            const std::string id = "tab_" + std::to_string(tab.tab_id);
            append(kTabs,
                   markup("<div id='{}' class='store_tab{}'>{}</div>", id, tab.tab_id == selected ? " selected" : "",
                          StoreFrontTab::GetLocalizedName(tab.tab_name)));
            onClick(id, [this, position = tab.tab_id] {
                _data->w()->set("sub_tab_id"_k, 1);
                _data->w()->set("tab_id"_k, position);
            });
            if (tab.tab_id != selected || tab.subtabs.size() < 2)
                continue;
            for (const EmpireInAppSale::SubTab& subtab : tab.subtabs) {
                const std::string subId = "subtab_" + std::to_string(subtab.sub_tab_id);
                append(kSubtabs, markup("<div id='{}' class='store_tab{}'>{}</div>", subId,
                                        subtab.sub_tab_id == selectedSub ? " selected" : "",
                                        StoreFrontTab::GetLocalizedSubTabName(subtab.sub_tab_name)));
                onClick(subId, [this, position = subtab.sub_tab_id] { _data->w()->set("sub_tab_id"_k, position); });
            }
        }
    }

    void renderList() {
        clearCells();
        const std::vector<Value> entries = shownEntries();
        setVisible("store_empty", entries.empty() && !searching());
        for (const Value& entry : entries) {
            const Ref<EmpireInAppSale> sale = entry["sale"_k].as<EmpireInAppSale>();
            if (!sale)
                continue;
            const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(sale, false);
            record->ui_index = entry["ui_index"_k].integer();
            // The page shows every cell of its list at once.
            if (_events)
                _events->onSaleVisible(record->ui_index);
            if (record->view_rml && record->template_id != "default_sale") {
                const Subtree cell = append(kList, markup("<div id='{}' class='sale_cell'/>", cellId(sale->fp_id())));
                _cells.push_back({cell.root(), record});
                if (SalesFormatter::RenderAndFormat(cell.root(), *record))
                    continue;
                removeChildren(cellId(sale->fp_id()));
            }
            renderCell(*sale);
        }
        updateTimes();
    }

    /// Each rendered cell goes with what its formatting set up.
    void clearCells() {
        for (auto& [cell, record] : _cells)
            SalesFormatter::Clear(cell, *record);
        _cells.clear();
        removeChildren(kList);
    }

    void renderCell(const EmpireInAppSale& sale) {
        const std::int64_t fpId = sale.fp_id();
        const std::string id = find(cellId(fpId)) ? cellId(fpId) + "_card" : cellId(fpId);
        const bool soldOut = sale.remaining() <= 0;
        const std::string price = PurchasingController::GetInstance().getPriceFromStoreId(sale.store_id());
        const Subtree cell =
            append(kList, markup("<div id='{}' class='sale_card vbox'>"
                                 "<div id='{}_title' class='sale_title'>{}</div>"
                                 "<div id='{}_contents' class='sale_contents'>{}</div>"
                                 "<div class='hbox spread'><div id='{}_time' class='sale_time'/>"
                                 "<div id='{}_buy' class='button gold_btn{}'>{}</div>"
                                 "<div id='{}_purchased' class='purchased{}'>{}</div></div></div>",
                                 id, id, titleOf(sale), id, contentsOf(sale), id, id, soldOut ? " hide" : "",
                                 price.empty() ? localize("sale_price_loading") : price, id, soldOut ? "" : " hide",
                                 localize("sale_purchased")));
        if (!soldOut)
            cell.onClick(id + "_buy", [fpId, voucher = sale.voucher_version()] {
                PurchasingController::GetInstance().purchase(fpId, voucher);
            });
    }

    void updateTimes() {
        for (const Value& entry : shownEntries()) {
            const Ref<EmpireInAppSale> sale = entry["sale"_k].as<EmpireInAppSale>();
            if (!sale)
                continue;
            const double left = sale->expires() - serverTime();
            if (left > 0)
                setText(cellId(sale->fp_id()) + "_time", NumberFormatter::formatTimer(left));
        }
    }

    void scrollTo(std::int64_t fpId) {
        if (const Ref<rml::Element> cell = find(cellId(fpId)))
            cell->ScrollIntoView();
    }

    Ref<GoldStoreSalesData> _data;
    SalesSearchUIState::State _search;
    std::vector<std::pair<Ref<rml::Element>, Ref<SaleUIData>>> _cells;
    Ref<SalesEventHandler> _events;
};

} // namespace

void Register() {
    Documents::Register<Page>(kScript);
}

} // namespace veldrane::GoldStorePage
