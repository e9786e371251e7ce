/*
 * Drives the gold store's document from three watched records: the sales data with its selected
 * tab and subtab, the search record, and a page record that holds what the list draws. A tap
 * writes the tab or subtab into the sales data, whose listener runs render, which copies the right
 * sales and layout into the page record and rebuilds the tab rows. A scroll to a sale selects its
 * tab first, then repeats on a timer until the card stands still or the looks run out. The records
 * must exist before the listeners and the binding that use them.
 */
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
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/lists/LazyView.h"
#include "framework/ui/widgets/controls/TabBar.h"
#include "game/diagnostics/BIClientController.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesData.h"
#include "game/store/SalesEventHandler.h"
#include "game/store/SalesSearchUIState.h"
#include "game/store/StoreFrontTab.h"
#include "game/store/banners/BannerController.h"
#include "game/store/banners/FavorBanner.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "game/store/screens/ComSalesList.h"
#include "game/store/screens/GoldStorePageVariant.h"
#include "game/store/screens/StoreBars.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace veldrane::GoldStorePage {

namespace {

constexpr std::string_view kTabs = "store_tabs";
constexpr std::string_view kSubtabs = "store_subtabs";

// The selection lives in _data. The tab rows, _page and _tabState are copies that render brings up
// to date, so code that changes tabs writes to _data and lets its listener do the rest.
class Page final : public DocumentController {
    void onLoad() override {
        GoldStoreManager::GetInstance().beginVisit();
        _data = make<GoldStoreSalesData>();
        _search = SalesSearchUIState::create_state();
        _events = make<SalesEventHandler>(_data->w(), _search.record);
        _page = make<Watcher>(Value{{"sales", _data->w()->get("list"_k)},
                                    {"store_template_branch", _data->w()->get("store_template_branch"_k)}});
        _tabState = make<Watcher>(Value{{"selected", _data->w()->get("tab_id"_k)}});
        own(_search.record->addListener(guard([this] { render(); })));
        own(_data->w()->addListener(guard([this] { render(); })));
        // The tab's list is rewritten in place, after the tab's other fields have changed, and so is the note that
        // says it is empty.
        own(_data->w()->get("list"_k).as<Watcher>()->addListener(guard([this] { showEmptyNote(); })));
        own(EmpireSpenderStreak::_addClassListener(guard([this] { render(); })));
        // A value that differs from tab_id is a tab chosen through this record, so it goes to the
        // sales data with the first subtab. render writes here too, but then the two are equal and
        // nothing follows, which keeps the records from calling each other in a circle.
        own(_tabState->addListener("selected"_k, guard([this](const Watcher::Change& change) {
                                       if (change.value.integer() != _data->w()->get("tab_id"_k).integer()) {
                                           _data->w()->set("sub_tab_id"_k, 1);
                                           _data->w()->set("tab_id"_k, change.value);
                                       }
                                   })));
        narrowToGivenSales();
        publish("onHide", [this] { shutdown(); });
        publish("scrollTo", [this](const Value& fpId) { scrollTo(fpId.integer64()); });
        // A sale opened while the store is the active scene, such as the store's own banner's, comes with the show
        // that finds the store open.
        observe(GoldStoreScene::kNotificationStoreShow, [this](const Notification&) {
            if (const Value sale = GoldStoreScene::getParams()["scroll_to_sale"_k]; sale.isNumber())
                scrollTo(sale.integer64());
        });
        _banner = make<FavorBanner>(BIClientController::kReferrerGoldStore, find("store_banner"));
        BannerController::getInstance().onShow(find("store_banner"), find("store_list"));
        if (GoldStorePageVariant::BindTopNavBar())
            GoldStoreScene::showTopNavBar();
        // Runs before bind so that the tab names and the page's record are filled when the markup
        // first reads them.
        render();
        bind({{"search", _search.record},
              {"data", _data->w()},
              {"page", _page},
              {"tab_state", _tabState},
              {"tab_names", _tabNames},
              {"on_sale_visible", scriptFunction([self = Weak<Page>(this)](int position) {
                   // The script function holds the page weakly, and _events is null once shutdown
                   // has run, so a late call does nothing.
                   if (const Ref<Page> page = self.lock(); page && page->_events)
                       page->_events->onSaleVisible(position);
               })}});
    }

    void onUnload() override {
        shutdown();
        if (_banner)
            std::exchange(_banner, nullptr)->close();
    }

    // May be called by onHide and then again by onUnload. The handler and the search's callback
    // are taken out as they are run, so a second call skips them. _data stays in place because
    // render still reads it, and its own shutdown runs both times.
    void shutdown() {
        if (_events)
            std::exchange(_events, nullptr)->shutdown();
        if (_data)
            _data->shutdown();
        if (_search.shutdown)
            std::exchange(_search.shutdown, nullptr)();
    }

    /// A store opened for the sales that sell one item shows those alone, until the player asks for every sale.
    void narrowToGivenSales() {
        // Ids that match no sale are dropped, so three ids with one unknown give a count of 2.
        // With none left, the page shows the whole store and the filter note stays hidden.
        GoldStoreSalesData::Sales given;
        for (const Value& id : param(Key(GoldStoreScene::kFilteredSales)).items())
            if (const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(id.integer64()))
                given.push_back(sale);
        setVisible("store_filter", !given.empty());
        if (given.empty())
            return;
        _data->setFilteredData(given);
        setLocalizedText("store_filter_text", "store_filtered_hint", {{"count", static_cast<double>(given.size())}});
        onClick("store_filter_clear", [this] {
            _data->setFilteredData(std::nullopt);
            setVisible("store_filter", false);
        });
    }

    bool searching() const { return _search.record && _search.record->get("search_mode"_k).truthy(); }

    // Runs after each change of the sales data, the search record or the streak, so one tap may
    // call it more than once. The list is set only when it differs.
    void render() {
        const bool search = searching();
        setVisible("search_hint", search);
        setVisible("store_tabs", !search);
        setVisible("store_subtabs", !search);
        if (search)
            setText("search_hint", _search.record->get("search_hint"_k).text());
        // The list shows the search's results while it runs, as sales of their own layouts, else the selected tab's
        // sales in the tab's layout. The list empties before the layout changes, so that no card of one layout is
        // drawn for a sale of the other.
        const Value sales = search ? _search.record->get("sales_list"_k) : _data->w()->get("list"_k);
        const Value branch = search ? Value(0) : _data->w()->get("store_template_branch"_k);
        // A search begun on a tab of layout 2 passes through here: the list is emptied, the layout
        // goes from 2 to 0, and the results are set below. A missing layout counts as 0.
        if (_page->get("store_template_branch"_k).integer(0) != branch.integer(0)) {
            _page->set("sales"_k, Value::list());
            _page->set("store_template_branch"_k, branch);
        }
        if (_page->get("sales"_k) != sales)
            _page->set("sales"_k, sales);
        // The player's spending streak leads the tab's sales while it runs.
        if (const bool streak = !search && EmpireSpenderStreak::IsAvailable();
            _page->get("show_streak_bar"_k).truthy() != streak)
            _page->set("show_streak_bar"_k, streak);
        _tabState->set("selected"_k, _data->w()->get("tab_id"_k));
        showEmptyNote();
        renderTabs();
    }

    // Counts the sales whether the list is a watched record or a plain value. During a search the
    // search_hint text is shown, so this note stays hidden.
    void showEmptyNote() {
        if (searching())
            return setVisible("store_empty", false);
        const Value sales = _data->w()->get("list"_k);
        const Ref<Watcher> list = sales.as<Watcher>();
        setVisible("store_empty", list ? list->empty() : sales.size() == 0);
    }

    // Both rows are emptied first, so each run builds them anew and a tab that went leaves nothing
    // behind. With the feature off they stay empty.
    void renderTabs() {
        removeChildren(kTabs);
        removeChildren(kSubtabs);
        if (!GameFeatureProvince::isActive("GoldStoreTabFeature"))
            return;
        const int selected = _data->w()->get("tab_id"_k).integer();
        const int selectedSub = _data->w()->get("sub_tab_id"_k).integer();
        if (GoldStorePageVariant::BindTabBar())
            bindTabBar(selected);
        for (const EmpireInAppSale::Tab& tab : _data->tabs()) {
            _tabNames.set(Key(tab.tab_name), tab.tab_id);
            const std::string id = "tab_" + std::to_string(tab.tab_id);
            if (!_tabBar)
                append(kTabs, markup("<div id='{}' class='store_tab{}'>{}</div>", id,
                                     tab.tab_id == selected ? " selected" : "",
                                     StoreFrontTab::GetLocalizedName(tab.tab_name)));
            if (!_tabBar)
                onClick(id, [this, position = tab.tab_id] {
                    // The subtab goes back to 1 before the tab changes, because the old number
                    // need not exist in the new tab.
                    _data->w()->set("sub_tab_id"_k, 1);
                    _data->w()->set("tab_id"_k, position);
                });
            // Subtabs are drawn for the selected tab alone, and a single subtab offers no choice,
            // so the row appears from two upwards.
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

    /// The store's tabs as the shared tab bar, which counts them from 0 where the store counts from 1.
    void bindTabBar(int selected) {
        // The bar's index is the tab's place in the list, so the match relies on tab ids running
        // 1, 2, 3 in list order: id 3 is index 2.
        const Ref<rml::Element> row = find(kTabs);
        if (!row)
            return;
        std::vector<TabBarClass::Entry> entries;
        for (const EmpireInAppSale::Tab& tab : _data->tabs())
            entries.push_back({.text = StoreFrontTab::GetLocalizedName(tab.tab_name), .icon = {}});
        // Each renderTabs makes a new bar, so the last one is unloaded before the row's content is
        // replaced.
        if (_tabBar)
            _tabBar->unload();
        row->SetInnerRML(Markup::trusted("<div class='tab_row'/>"));
        _tabBar = make<TabBarClass>(*row, entries, guard([this](int index) {
            // A report of the tab already selected is ignored; going on would put its subtab back
            // to 1.
            if (index + 1 == _data->w()->get("tab_id"_k).integer())
                return;
            _data->w()->set("sub_tab_id"_k, 1);
            _data->w()->set("tab_id"_k, index + 1);
        }),
                                    TabBarOptions{.initialIndex = std::max(0, selected - 1)});
    }

    /// The list's cells come with its binding and grow as their sale documents load, after the store has opened for
    /// the sale, so the scroll is taken again until the cell has stood still for a look.
    void scrollTo(std::int64_t fpId) {
        // One scroll runs at a time: a newer request replaces the older, or the two would pull the
        // list to different cards.
        if (_scrolling)
            _scrolling->cancel();
        showTabOf(fpId);
        // Shared pointers, because both values must last from one look to the next after this
        // method has returned.
        auto lastTop = std::make_shared<std::optional<float>>();
        auto looks = std::make_shared<int>(0);
        _scrolling = every(kScrollLook, [this, fpId, lastTop, looks] {
            const Ref<rml::Element> cell = find("sale_" + std::to_string(fpId));
            const bool laidOut = cell && cell->GetRenderedBounds().size.h > 0 && cell->IsElementReallyVisible();
            if (!laidOut) {
                scrollListTo(fpId);
            } else {
                cell->ScrollIntoView();
                // With tops of 900, 340 and 340 the third look stops the timer. The first has
                // nothing to compare with, so it takes at least two looks at a laid out cell.
                const float top = cell->GetRenderedBounds().top();
                if (*lastTop && **lastTop == top)
                    return _scrolling->cancel();
                *lastTop = top;
            }
            // Looks count whether or not the cell was found, so a sale that is not in the list
            // ends the timer too.
            if (++*looks >= kScrollLooks)
                _scrolling->cancel();
        });
    }

    /// The list view builds only the cells near its view, so a sale further down is brought near by its position.
    void scrollListTo(std::int64_t fpId) {
        const Ref<rml::Element> table = find("sales_table");
        const Ref<LazyView> view = table ? binding().getCustomObject(table).as<LazyView>() : nullptr;
        if (!view)
            return;
        // The view counts its items from 1, and items that are not sale records are passed over.
        for (int index = 1; index <= view->getItemCount(); ++index) {
            if (const Ref<SaleUIData> record = view->getItemAt(index).as<SaleUIData>(); record && record->fp_id == fpId)
                return view->scrollTo(index);
        }
    }

    /// Selects the tab and subtab that hold the sale, unless the selected ones hold it already.
    void showTabOf(std::int64_t fpId) {
        if (searching())
            return;
        const auto holds = [fpId](const EmpireInAppSale::SubTab& subtab) {
            return std::ranges::any_of(subtab.sales,
                                       [fpId](const Ref<EmpireInAppSale>& sale) { return sale->fp_id() == fpId; });
        };
        const int selectedTab = _data->w()->get("tab_id"_k).integer();
        const int selectedSub = _data->w()->get("sub_tab_id"_k).integer();
        std::optional<std::pair<int, int>> found;
        for (const EmpireInAppSale::Tab& tab : _data->tabs()) {
            for (const EmpireInAppSale::SubTab& subtab : tab.subtabs) {
                if (!holds(subtab))
                    continue;
                // A sale may stand in several subtabs. The loop goes on after a first match
                // because the selected subtab may come later: with the sale in tabs 1 and 3, and
                // tab 3's subtab selected, nothing changes.
                if (tab.tab_id == selectedTab && subtab.sub_tab_id == selectedSub)
                    return;
                if (!found)
                    found = {tab.tab_id, subtab.sub_tab_id};
            }
        }
        if (!found)
            return;
        // The subtab first, as a tap on a tab does, so that the tab's change keeps it.
        _data->w()->set("sub_tab_id"_k, found->second);
        // render copies this tab into _tabState, whose listener finds both equal and so does not
        // put the subtab back to 1.
        _data->w()->set("tab_id"_k, found->first);
    }

    static constexpr double kScrollLook = 0.1;
    /// At most two seconds.
    static constexpr int kScrollLooks = 20;

    Ref<GoldStoreSalesData> _data;
    SalesSearchUIState::State _search;
    Ref<SalesEventHandler> _events;
    Ref<Watcher> _page;
    Ref<Watcher> _tabState;
    /// Store tab name to position.
    Value _tabNames = Value::map();
    Ref<FavorBanner> _banner;
    // Null while the page draws its own tab row.
    Ref<TabBarClass> _tabBar;
    Ref<ZRTimer> _scrolling;
};

} // namespace

void Register() {
    Documents::Register<Page>(kScript);
    RMLBinding::AddComponentClass<ComSalesList>("ComSalesList");
    RMLBinding::AddComponentClass<ComGoldStoreTitleBar>("ComGoldStoreTitleBar");
    RMLBinding::AddComponentClass<ComGoldStoreStreakBar>("ComGoldStoreStreakBar");
}

} // namespace veldrane::GoldStorePage
