/*
 * Builds the live state behind the shop screen as watchers that the screen reads and in part
 * writes. In-app sales come in through `sendIapTabs` and the player's shop sales through
 * `onUserSale`; both end as entries in one sorted row of tabs. Writing a selected position runs
 * `selectTab` or `selectSubtab`, which put the chosen subtabs, sales and description into the two
 * selection watchers. A shop sale brings its subtab and tab with it when first visible, and the
 * last one to go takes them out. `PickDvcSalesByUids` follows the same user sales without a
 * `Shop`.
 */
#include "game/store/shop/DvcShopUIState.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/SalesData.h"
#include "game/store/SalesEventHandler.h"
#include "game/store/SalesNotificationController.h"
#include "game/store/StoreFrontTab.h"
#include "game/store/shop/DvcShop.h"

#include <map>
#include <set>

namespace veldrane::DvcShopUIState {

namespace {

constexpr std::string_view kIapTabIcon = "icon_sales_tag.png";

/// Ascending order; on a tie two in-app tabs go by their sales' view order, others by their text, and what is still
/// equal by uid and position, so that no two tabs take one place.
bool tabComesFirst(const Value& a, const Value& b) {
    // Also sorts the subtabs of a shop tab, which have no `iap_order` and so go by order, text and
    // uid. In-app tabs share the placeholder's order, so among them view order 1 precedes 2
    // whatever their names.
    if (a["order"_k].number() != b["order"_k].number())
        return a["order"_k].number() < b["order"_k].number();
    if (a["iap_order"_k].isNumber() && b["iap_order"_k].isNumber() &&
        a["iap_order"_k].number() != b["iap_order"_k].number())
        return a["iap_order"_k].number() < b["iap_order"_k].number();
    if (a["text"_k].text() != b["text"_k].text())
        return a["text"_k].text() < b["text"_k].text();
    if (a["uid"_k].text() != b["uid"_k].text())
        return a["uid"_k].text() < b["uid"_k].text();
    return a["id"_k].number() < b["id"_k].number();
}

using Less = std::function<bool(const Value&, const Value&)>;

/// Keeps the list in order; an item equal under the order to one there takes its place.
void placeOrdered(Watcher& list, const Value& item, const Less& less) {
    // Finds the first entry that does not come before the item, so the list must already be sorted
    // by this same `less`. With orders 1, 3, 5 and an item of order 4, middle 1 moves low to 2,
    // middle 2 moves high to 2, and the item goes in at index 2.
    std::size_t low = 0;
    std::size_t high = list.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (less(list.at(middle), item))
            low = middle + 1;
        else
            high = middle;
    }
    // Neither comes before the other, so the entry is replaced and the list does not grow. An item
    // whose sort keys have changed is not found this way; its old entry has to be removed first.
    if (low < list.size() && !less(item, list.at(low)))
        return list.setAt(low, item);
    list.insert(low, item);
}

void removeWhere(Watcher& list, const std::function<bool(const Value&)>& matches) {
    // Goes from the end, because a removal shifts the entries after it, and those have been
    // visited already.
    for (std::size_t i = list.size(); i-- > 0;)
        if (matches(list.at(i)))
            list.remove(i);
}

// Takes the vector by value, so the sort leaves the caller's order alone. A sale without a view
// order counts as 0: view orders 2, none, 1 come out as none, 1, 2.
Value iapSalesEntries(std::vector<Ref<EmpireInAppSale>> sales) {
    stableSort(sales, [](const Ref<EmpireInAppSale>& a, const Ref<EmpireInAppSale>& b) {
        return a->view_order().value_or(0) < b->view_order().value_or(0);
    });
    return SalesData::Entries(sales);
}

// Shares its watchers with the screen. `_groups` and `_subtabSales` hold the same watchers that a
// shop tab's `subtabs` and `dvc_sales` point at, so a change to one of these lists shows in the
// state without a new selection.
class Shop final : public Object {
public:
    State state() {
        return {.tabs = _tabs,
                .tab_state = _tabState,
                .subtab_state = _subtabState,
                .dvc_state = _dvcState,
                .on_iap_sale_visible =
                    [self = Weak<Shop>(this)](int position) {
                        if (const Ref<Shop> shop = self.lock(); shop && shop->_events)
                            shop->_events->onSaleVisible(position);
                    },
                .shutdown = [self = Ref<Shop>(this)] { self->shutdown(); }};
    }

private:
    void init() override {
        _salesData = make<SalesData>();
        _salesData->w()->set("tab_id"_k, 0);
        _search = make<Watcher>(Value{{"search_mode", false}});
        _events = make<SalesEventHandler>(_salesData->w(), _search);
        for (const DvcShopTab* tab : DvcShopTab::GetAll())
            if (tab->is_mt_placeholder()) {
                _placeholder = tab;
                break;
            }
        _tabs = make<Watcher>(Value::list());
        _tabState = make<Watcher>(
            Value{{"selected", 1}, {"override_tab_width", "100%"}, {"subtabs", Value::list()}, {"is_iap_tab", false}});
        // `iap_sales` starts as a watcher and must stay one, since `selectSubtab` uses it as a
        // `Watcher` without a check.
        _subtabState = make<Watcher>(Value{{"selected", 1},
                                           {"iap_sales", make<Watcher>(Value::list())},
                                           {"store_template_branch", 0},
                                           {"dvc_sales", make<Watcher>(Value::list())},
                                           {"description", ""}});
        _dvcState = make<Watcher>(Value{{"user_sales", Value::map()}});
        // `sendIapTabs` reads the placeholder's order, so it must not run without one; the row
        // then holds shop tabs alone.
        if (_placeholder) {
            sendIapTabs();
            _iapListeners += EmpireInAppSale::_addClassListener([this] { sendIapTabs(); });
            _iapListeners +=
                SalesNotificationController::GetInstance().addNotificationListener([this] { sendIapTabs(); });
        }
        // May call back at once, while `init` still runs, so the watchers that `onUserSales` fills
        // have to exist by now. A late answer may find the shop gone or shut, hence the weak
        // reference and `_shut`.
        DvcShopUserSaleData::GetInstance().getData([self = Weak<Shop>(this)](const Ref<Watcher>& sales) {
            if (const Ref<Shop> shop = self.lock(); shop && !shop->_shut)
                shop->onUserSales(sales);
        });
        selectTab(_tabState->get("selected"_k).integer(), std::nullopt);
        _selection += _tabState->addListener("selected"_k, [this](const Watcher::Change& change) {
            selectTab(change.value.integer(), change.old.optionalInteger());
        });
        _selection += _tabs->addListener([this](const Watcher::Change& change) {
            const int selected = _tabState->get("selected"_k).integer();
            // `index` counts from 0 and `selected` from 1. With tab 2 selected, a change at index
            // 2 lies behind it and is ignored, while one at index 0 or 1 may put another tab in
            // its place.
            if (static_cast<int>(change.index) + 1 > selected)
                return;
            // Handed to a task instead of run inside the notification: `sendIapTabs` removes and
            // places tabs one by one, so the row may be half rebuilt at this moment. Passing the
            // same position as old and new makes `selectTab` keep the subtab.
            _refresh = TaskScheduler::GetInstance().spawn([self = Weak<Shop>(this), selected] {
                if (const Ref<Shop> shop = self.lock(); shop && !shop->_shut)
                    shop->selectTab(selected, selected);
            });
        });
        selectSubtab(_subtabState->get("selected"_k).integer(), std::nullopt);
        _selection += _subtabState->addListener("selected"_k, [this](const Watcher::Change& change) {
            selectSubtab(change.value.integer(), change.old.optionalInteger());
        });
        _selection += _tabState->addListener("subtabs"_k, [this](const Watcher::Change&) {
            const int current = _subtabState->get("selected"_k).integer();
            selectSubtab(current, current);
        });
    }

    /// Every in-app tab again: those that went leave, the others come back with their badges.
    void sendIapTabs() {
        const std::vector<EmpireInAppSale::Tab> tabs = EmpireInAppSale::GetTabs();
        // Removed first, since `placeOrdered` would not recognise a tab whose name or view order
        // has changed and would leave it in the row twice. Shop tabs have no `is_iap_tab` and
        // stay.
        removeWhere(*_tabs, [](const Value& tab) { return tab["is_iap_tab"_k].truthy(); });
        const SalesNotificationController& badges = SalesNotificationController::GetInstance();
        for (const EmpireInAppSale::Tab& tab : tabs) {
            Value subtabs = Value::list();
            for (const EmpireInAppSale::SubTab& subtab : tab.subtabs) {
                Value sales = Value::list();
                for (const Ref<EmpireInAppSale>& sale : subtab.sales)
                    sales.push(sale);
                subtabs.push(make<Watcher>(
                    Value{{"sub_tab_id", subtab.sub_tab_id},
                          {"sub_tab_name", subtab.sub_tab_name},
                          {"view_order", subtab.view_order},
                          {"is_virtual", subtab.is_virtual},
                          {"sales", sales},
                          {"text", StoreFrontTab::GetLocalizedSubTabName(subtab.sub_tab_name)},
                          {"badge_alert", badges.getNotificationsForCategory(
                                              SalesNotificationController::Category{tab.tab_id, subtab.sub_tab_id})}}));
            }
            // In-app tabs land where the placeholder stands: with an order of 3, after shop tabs
            // of order 2 and before those of order 4.
            placeOrdered(*_tabs,
                         {{"text", StoreFrontTab::GetLocalizedName(tab.tab_name)},
                          {"icon", kIapTabIcon},
                          {"order", _placeholder->order()},
                          {"iap_order", tab.view_order},
                          {"id", tab.tab_id},
                          {"subtabs", subtabs},
                          {"is_iap_tab", true},
                          {"store_template_branch", SalesData::TemplateBranch(tab.tab_name)},
                          {"badge_alert",
                           badges.getNotificationsForCategory(SalesNotificationController::Category{tab.tab_id, {}})}},
                         tabComesFirst);
        }
    }

    void onUserSales(const Ref<Watcher>& sales) {
        _userSales = sales;
        for (const auto& [uid, value] : sales->fields())
            onUserSale(std::string(uid), value, Value());
        _dvcListener = sales->addListener(
            [this](const Watcher::Change& change) { onUserSale(std::string(change.key), change.value, change.old); });
        _dvcState->set("user_sales"_k, sales);
    }

    // Carries one sale from its old record to its new one in each subtab that lists it. Say a sale
    // in subtabs A and B stops being visible while B holds another: its entry leaves both, A is
    // now empty and is dropped, and B stays.
    void onUserSale(const std::string& uid, const Value& value, const Value& old) {
        const DvcShopSale* sale = DvcShopSale::GetByUID(uid);
        if (!sale || sale->getPrimaryItem().empty())
            return log::warning("Feature gate of sale %s or inner items is OFF", uid);
        const bool shown = value.isTable() && value["uid"_k].isPresent() && sale->isVisible(value);
        for (const std::string& subtab : sale->tabs()) {
            auto list = _subtabSales.find(subtab);
            if (old.isPresent() && list != _subtabSales.end()) {
                removeWhere(*list->second, [&](const Value& entry) { return entry["user_sale"_k] == old; });
                // A list emptied by a sale that is still shown is kept, as the sale goes back in
                // below. Dropping it would take the subtab, and perhaps its tab, out of the row
                // only to add it again.
                if (!shown && list->second->empty()) {
                    _subtabSales.erase(list);
                    dropSubtab(subtab);
                    continue;
                }
            }
            if (!shown)
                continue;
            if (list == _subtabSales.end()) {
                list = _subtabSales.emplace(subtab, make<Watcher>(Value::list())).first;
                addSubtab(subtab);
            }
            placeOrdered(
                *list->second,
                {{"sale_def", Value(sale)}, {"user_sale", value}, {"purchasable", sale->isPurchasable(value, true)}},
                [](const Value& a, const Value& b) {
                    return DefaultDvcSaleOrderFunc(a["sale_def"_k], b["sale_def"_k]);
                });
        }
    }

    void addSubtab(const std::string& uid) {
        const DvcShopSubTab* subtab = DvcShopSubTab::GetByUID(uid);
        if (!subtab)
            return log::warning("Feature gate of subtab %s is OFF", uid);
        const std::string tab = subtab->tab();
        auto group = _groups.find(tab);
        if (group == _groups.end())
            group = _groups.emplace(tab, make<Watcher>(Value::list())).first;
        placeOrdered(*group->second,
                     {{"text", subtab->name()},
                      {"icon", subtab->icon()},
                      {"order", subtab->order()},
                      {"uid", uid},
                      {"description", subtab->description()},
                      {"top_section", subtab->top_section()},
                      {"tab", tab}},
                     tabComesFirst);
        // Sent for each added subtab, even when the tab is already in the row: `placeOrdered` then
        // replaces its entry, and the change lets the listener in `init` refresh the selection.
        // The group must exist by now, as `sendDvcTab` reads it with `at`.
        sendDvcTab(tab);
    }

    void dropSubtab(const std::string& uid) {
        const DvcShopSubTab* subtab = DvcShopSubTab::GetByUID(uid);
        if (!subtab)
            return;
        const auto group = _groups.find(subtab->tab());
        if (group == _groups.end())
            return;
        removeWhere(*group->second, [&](const Value& entry) { return entry["uid"_k].view() == uid; });
        if (group->second->empty()) {
            const std::string tab = subtab->tab();
            _groups.erase(group);
            removeWhere(*_tabs, [&](const Value& entry) { return entry["uid"_k].view() == tab; });
        }
    }

    void sendDvcTab(const std::string& uid) {
        if (_shut)
            return;
        const DvcShopTab* tab = DvcShopTab::GetByUID(uid);
        if (!tab)
            return log::warning("Feature gate of tab %s is OFF", uid);
        placeOrdered(*_tabs,
                     {{"text", tab->name()},
                      {"icon", tab->icon()},
                      {"order", tab->order()},
                      {"uid", uid},
                      {"description", tab->description()},
                      {"top_section", tab->top_section()},
                      {"subtabs", _groups.at(uid)}},
                     tabComesFirst);
    }

    // An `old` equal to `position` marks a refresh, which keeps the chosen subtab; anything else,
    // no old position included, goes back to subtab 1. A position outside the row is ignored and
    // the state keeps what it had.
    void selectTab(int position, std::optional<int> old) {
        if (position < 1 || static_cast<std::size_t>(position) > _tabs->size())
            return;
        const Value tab = _tabs->at(static_cast<std::size_t>(position - 1));
        // Set before `subtabs`, because the listener on that field runs `selectSubtab`, which
        // reads this flag to choose between in-app and shop sales.
        _tabState->set("is_iap_tab"_k, tab["is_iap_tab"_k].truthy());
        const Value subtabs = tab["subtabs"_k];
        const std::size_t count = subtabs.as<Watcher>() ? subtabs.as<Watcher>()->size() : subtabs.size();
        std::optional<int> oldSubtab;
        if (old == position) {
            // Subtabs may have gone since: with 3 chosen and 2 left this gives 2. With none left
            // it gives 0, which the next line raises to 1.
            const int kept = std::min(_subtabState->get("selected"_k).integer(), static_cast<int>(count));
            _subtabState->set("selected"_k, std::max(kept, 1));
            oldSubtab = _subtabState->get("selected"_k).integer();
        } else {
            _subtabState->set("selected"_k, 1);
        }
        _tabState->set("subtabs"_k, subtabs);
        selectSubtab(_subtabState->get("selected"_k).integer(), oldSubtab);
    }

    void selectSubtab(int position, std::optional<int> old) {
        const Value subtabs = _tabState->get("subtabs"_k);
        const Ref<Watcher> watched = subtabs.as<Watcher>();
        const std::size_t count = watched ? watched->size() : subtabs.size();
        if (position < 1 || static_cast<std::size_t>(position) > count)
            return;
        const Value subtab = watched ? watched->at(static_cast<std::size_t>(position - 1))
                                     : subtabs.at(static_cast<std::size_t>(position - 1));
        if (_tabState->get("is_iap_tab"_k).truthy()) {
            std::vector<Ref<EmpireInAppSale>> sales;
            for (const Value& sale : subtab["sales"_k].items())
                if (const Ref<EmpireInAppSale> record = sale.as<EmpireInAppSale>())
                    sales.push_back(record);
            const Value entries = iapSalesEntries(sales);
            // The cards take the layout of their tab, as in the store: the daily-login store's packs draw nothing in
            // the ordinary one. The last tab's sales go before the layout changes, so that no card of one layout is
            // made for a sale of the other.
            const Value tab = _tabs->at(static_cast<std::size_t>(_tabState->get("selected"_k).integer() - 1));
            const int branch = tab["store_template_branch"_k].integer(0);
            if (_subtabState->get("store_template_branch"_k).integer(0) != branch) {
                _subtabState->get("iap_sales"_k).as<Watcher>()->UpdateWithTableN({});
                _subtabState->set("store_template_branch"_k, branch);
            }
            std::vector<Value> items;
            for (const Value& entry : entries.items())
                items.push_back(entry);
            // On a refresh the watcher stays and only its contents change, so listeners on it stay
            // attached. Another subtab gets a new watcher.
            if (old == position) {
                _subtabState->get("iap_sales"_k).as<Watcher>()->UpdateWithTableN(items);
            } else {
                _subtabState->set("iap_sales"_k, make<Watcher>(entries));
            }
            // Written even when no sale qualifies, which clears the banner of the subtab before.
            // With several, the first entry wins.
            Value banner;
            for (const Value& entry : entries.items())
                if (const Ref<EmpireInAppSale> sale = entry["sale"_k].as<EmpireInAppSale>();
                    sale && FavorView::IsFirstProgressionSale(*sale)) {
                    banner = sale;
                    break;
                }
            _subtabState->set("iap_banner"_k, banner);
            _subtabState->set("description"_k, StoreFrontTab::GetLocalizedSubTabDesc(subtab["sub_tab_name"_k].text()));
            // `_events` was built on this same watcher, so its ids have to follow the selection.
            _salesData->w()->set("tab_id"_k, tab["id"_k].integer());
            _salesData->w()->set("sub_tab_id"_k, subtab["sub_tab_id"_k]);
            return;
        }
        // A shop subtab changes only `dvc_sales` and the description. The in-app fields keep their
        // last contents, so `is_iap_tab` tells which list applies.
        const auto list = _subtabSales.find(subtab["uid"_k].text());
        // The list itself is handed over, so sales that come or go while the subtab is open show
        // up in it. A subtab without a list gets an empty watcher.
        _subtabState->set("dvc_sales"_k,
                          list != _subtabSales.end() ? Value(list->second) : Value(make<Watcher>(Value::list())));
        _subtabState->set("description"_k, localize(subtab["description"_k].text()));
    }

    void shutdown() {
        // Makes a second call do nothing and stops later callbacks that test `_shut`.
        if (std::exchange(_shut, true))
            return;
        if (_events)
            std::exchange(_events, nullptr)->shutdown();
        if (_salesData)
            _salesData->shutdown();
        _groups.clear();
        _subtabSales.clear();
        _iapListeners.clear();
        _dvcListener.disconnect();
        _selection.clear();
        _refresh.cancel();
    }

    Ref<SalesData> _salesData;
    Ref<Watcher> _search;
    Ref<SalesEventHandler> _events;
    const DvcShopTab* _placeholder = nullptr;
    Ref<Watcher> _tabs;
    Ref<Watcher> _tabState;
    Ref<Watcher> _subtabState;
    Ref<Watcher> _dvcState;
    Ref<Watcher> _userSales;
    // Entries of the visible sales by subtab uid. A list is made for the first sale and erased
    // with the last.
    std::map<std::string, Ref<Watcher>> _subtabSales;
    std::map<std::string, Ref<Watcher>> _groups;
    Connections _iapListeners;
    Connection _dvcListener;
    Connections _selection;
    // Held here so that `shutdown` can cancel a reselection that has not run yet.
    ScopedTask _refresh;
    bool _shut = false;
};

} // namespace

bool DefaultDvcSaleOrderFunc(const Value& a, const Value& b) {
    const DvcShopSale* left = a.as<const DvcShopSale>().get();
    const DvcShopSale* right = b.as<const DvcShopSale>().get();
    // A value that holds no sale goes after one that does, and two such values are equal, which
    // keeps the order strict for the search in `placeOrdered`.
    if (!left || !right)
        return left && !right;
    if (left->priority() != right->priority())
        return left->priority() > right->priority();
    return left->uid() < right->uid();
}

// The `shutdown` function holds the one strong reference to the shop that is handed out, so the
// caller must keep it for as long as the state is to follow.
State GetState() {
    return make<Shop>()->state();
}

// The list fills when the user sales arrive, which can be before this returns; without definitions
// it stays empty. An order passed in has to tell any two of the sales apart, since `placeOrdered`
// puts an equal one in the other's place.
Picked PickDvcSalesByUids(const std::vector<const DvcShopSale*>& definitions, Order order) {
    std::set<std::string> uids;
    for (const DvcShopSale* sale : definitions)
        uids.insert(sale->uid());
    const Order less = order ? order : Order([](const Value& a, const Value& b) {
        return DefaultDvcSaleOrderFunc(a["sale_def"_k], b["sale_def"_k]);
    });
    const Ref<Watcher> list = make<Watcher>(Value::list());
    // Shared by the data callback and the returned `shutdown`, as either may run first. If
    // `shutdown` does, `shut` keeps the callback from filling the list and attaching a listener.
    struct Held {
        Connection listener;
        bool shut = false;
    };
    const std::shared_ptr<Held> held = std::make_shared<Held>();
    const auto follow = [list, uids, less](const std::string& uid, const Value& value) {
        if (!uids.contains(uid))
            return;
        // Searched by uid and not by place, since an order passed in may read `user_sale`, which
        // has just changed. A sale no longer visible leaves here and is not placed again.
        removeWhere(*list,
                    [&](const Value& entry) { return entry["sale_def"_k].as<const DvcShopSale>()->uid() == uid; });
        const DvcShopSale* sale = DvcShopSale::GetByUID(uid);
        if (sale && value.isTable() && sale->isVisible(value))
            placeOrdered(*list, {{"sale_def", Value(sale)}, {"user_sale", value}}, less);
    };
    DvcShopUserSaleData::GetInstance().getData(
        [held, follow](const Ref<Watcher>& sales) {
            if (held->shut)
                return;
            for (const auto& [uid, value] : sales->fields())
                follow(std::string(uid), value);
            held->listener = sales->addListener(
                [follow](const Watcher::Change& change) { follow(std::string(change.key), change.value); });
        },
        definitions);
    return {.w_sales = list, .shutdown = [held, list] {
                held->shut = true;
                held->listener.disconnect();
                list->clear();
            }};
}

} // namespace veldrane::DvcShopUIState
