/*
 * Turns the player's sales into the list that the store's documents bind. `_tabs` holds the tabs
 * with their sales, and `_w` publishes them with the selection and the list of the selected
 * subtab. A sale update makes the tabs anew, moves the selection along by name and rebuilds the
 * list through `onTabChanged`; a change of selection in `_w` leads to the same method. With the
 * tab feature off, one flat list is filled instead. `GoldStoreSalesData` adds a filter that holds
 * off sale updates while it is on.
 */
#include "game/store/SalesData.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "game/store/FavorView.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/PromotionController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kTabGate = "GoldStoreTabFeature";

bool tabsOn() {
    return GameFeatureProvince::isActive(kTabGate);
}

std::vector<Value> itemsOf(const Value& list) {
    std::vector<Value> items;
    for (const Value& item : list.items())
        items.push_back(item);
    return items;
}

// The sales keep the order in which they come; sorting happens only in `GetSalesList`, for the
// subtab being shown.
Value tabsValue(const std::vector<EmpireInAppSale::Tab>& tabs) {
    Value list = Value::list();
    for (const EmpireInAppSale::Tab& tab : tabs) {
        Value subtabs = Value::list();
        for (const EmpireInAppSale::SubTab& subtab : tab.subtabs)
            subtabs.push({{"sub_tab_id", subtab.sub_tab_id},
                          {"sub_tab_name", subtab.sub_tab_name},
                          {"view_order", subtab.view_order},
                          {"is_virtual", subtab.is_virtual},
                          {"sales", SalesData::Entries(subtab.sales)}});
        list.push(
            {{"tab_id", tab.tab_id}, {"tab_name", tab.tab_name}, {"view_order", tab.view_order}, {"subtabs", subtabs}});
    }
    return list;
}

} // namespace

// Starts on the first subtab of the first tab. `list` is a watcher of its own that is rewritten in
// place, so whoever listens to it keeps the same object.
SalesData::SalesData()
    : _w(make<Watcher>(Value{{"list", make<Watcher>()},
                             {"tabs", Value::list()},
                             {"tab_id", 1},
                             {"sub_tab_id", 1},
                             {"store_template_branch", 0}})) {}

SalesData::~SalesData() = default;

void SalesData::init() {
    setTabs(EmpireInAppSale::GetTabs());
    onSalesUpdate();
    // Connected after the first fill, which calls `onTabChanged` itself, and before the fetch
    // below, so that the sales it brings are noticed. The call is virtual, so a filtered list can
    // ignore it.
    _listeners += EmpireInAppSale::_addClassListener(guard([this] { onSalesUpdate(); }));
    _listeners +=
        ZRNotificationCenter::GetInstance().addObserver(kRefreshNotification, guard([this] { refreshSalesPage(); }));
    _listeners += _w->addListener("tab_id"_k, guard([this] {
                                      if (!_reselecting)
                                          onTabChanged();
                                  }));
    _listeners += _w->addListener("sub_tab_id"_k, guard([this] {
                                      if (!_reselecting)
                                          onTabChanged();
                                  }));
    PromotionController::GetInstance().syncGoldStore();
    EmpireSpenderChest::AutoNewSynch();
}

void SalesData::shutdown() {
    _listeners = {};
}

int SalesData::tab_id() const {
    return _w->get("tab_id"_k).integer();
}

// Replaces the tabs only. The selection and the list still belong to the old ones until the caller
// updates them, usually with `followSelection` and then `onTabChanged`.
void SalesData::setTabs(std::vector<EmpireInAppSale::Tab> tabs) {
    _tabs = std::move(tabs);
    _w->set("tabs"_k, tabsValue(_tabs));
}

// Tab ids are positions, so a new tab in front shifts the rest: if the chosen tab was 2 and its
// name now stands at 3, `tab_id` becomes 3. A subtab whose name is gone falls back to 1, while a
// subtab position that was already out of range is kept. If the tab itself is gone, the numbers
// stay as they are.
bool SalesData::followSelection(const std::vector<EmpireInAppSale::Tab>& before) {
    const int tab = tab_id();
    const int subtab = _w->get("sub_tab_id"_k).integer();
    if (tab < 1 || tab > static_cast<int>(before.size()))
        return false;
    const EmpireInAppSale::Tab& chosen = before[static_cast<std::size_t>(tab - 1)];
    const auto now = std::ranges::find(_tabs, chosen.tab_name, &EmpireInAppSale::Tab::tab_name);
    if (now == _tabs.end())
        return false;
    int newSubtab = subtab;
    if (subtab >= 1 && subtab <= static_cast<int>(chosen.subtabs.size())) {
        const std::string& name = chosen.subtabs[static_cast<std::size_t>(subtab - 1)].sub_tab_name;
        const auto found = std::ranges::find(now->subtabs, name, &EmpireInAppSale::SubTab::sub_tab_name);
        newSubtab = found == now->subtabs.end() ? 1 : found->sub_tab_id;
    }
    if (now->tab_id == tab && newSubtab == subtab)
        return false;
    // Two values change, and after the first one they can name a pair that does not belong
    // together. The flag keeps both listeners quiet, so the caller must rebuild the list
    // afterwards.
    _reselecting = true;
    _w->set("sub_tab_id"_k, newSubtab);
    _w->set("tab_id"_k, now->tab_id);
    _reselecting = false;
    return true;
}

void SalesData::SortSales(Sales& sales) {
    // Sales that tie keep their order. With A sold out and B and C on sale, A goes last whatever
    // its view order, and `ComesFirst` decides between B and C.
    stableSort(sales, [](const Ref<EmpireInAppSale>& a, const Ref<EmpireInAppSale>& b) {
        const bool aOut = a->remaining() == 0;
        const bool bOut = b->remaining() == 0;
        if (aOut != bOut)
            return bOut;
        return EmpireInAppSale::ComesFirst(a, b);
    });
}

Value SalesData::Entries(const Sales& sales) {
    Value entries = Value::list();
    for (std::size_t i = 0; i < sales.size(); ++i)
        entries.push({{"sale", sales[i]}, {"ui_index", static_cast<int>(i) + 1}});
    return entries;
}

// Positions count from 1, so 0 or one past the end gives an empty list rather than an index
// outside the vector. The sort changes the caller's `tabs`, which is why they are not const.
Value SalesData::GetSalesList(std::vector<EmpireInAppSale::Tab>& tabs, int tab, int subtab) {
    if (tab < 1 || tab > static_cast<int>(tabs.size()))
        return Value::list();
    std::vector<EmpireInAppSale::SubTab>& subtabs = tabs[static_cast<std::size_t>(tab - 1)].subtabs;
    if (subtab < 1 || subtab > static_cast<int>(subtabs.size()))
        return Value::list();
    Sales& sales = subtabs[static_cast<std::size_t>(subtab - 1)].sales;
    SortSales(sales);
    return Entries(sales);
}

int SalesData::TemplateBranch(std::string_view tabName) {
    if (tabName == GEM_STORE_TAB)
        return 1;
    if (tabName == DAILY_LOGIN_TAB)
        return 2;
    return 0;
}

void SalesData::onTabChanged() {
    const int tab = tab_id();
    const int subtab = _w->get("sub_tab_id"_k).integer();
    // Stays null for a position without a tab; the layout is then the ordinary one and the list is
    // empty.
    const EmpireInAppSale::Tab* selected =
        tab >= 1 && tab <= static_cast<int>(_tabs.size()) ? &_tabs[static_cast<std::size_t>(tab - 1)] : nullptr;
    const int branch = selected ? TemplateBranch(selected->tab_name) : 0;
    // The last tab's sales go before the branch changes and the new tab's come after, so that each card of the new
    // branch is made for a sale of its own tab, where a card kept from the last tab's sales stood empty. In the same
    // branch the sales are rewritten in place, and the list formats only those that changed.
    const Ref<Watcher> list = _w->get("list"_k).as<Watcher>();
    if (_w->get("store_template_branch"_k).integer(0) != branch)
        list->UpdateWithTableN({});
    _w->set("store_template_branch"_k, branch);
    list->UpdateWithTableN(itemsOf(GetSalesList(_tabs, tab, subtab)));
    if (selected && subtab >= 1 && subtab <= static_cast<int>(selected->subtabs.size())) {
        const EmpireInAppSale::SubTab& chosen = selected->subtabs[static_cast<std::size_t>(subtab - 1)];
        // A virtual subtab is reported under its tab's name, any other under its own.
        GoldStoreManager::GetInstance().SetTab(chosen.is_virtual ? selected->tab_name : chosen.sub_tab_name);
    }
}

void SalesData::onSalesUpdate() {
    if (tabsOn()) {
        // The tabs are positions in a list made anew; the player's choice follows its tab and subtab by name.
        const std::vector<EmpireInAppSale::Tab> before = _tabs;
        // `before` has to be a copy, because this call overwrites `_tabs`.
        setTabs(EmpireInAppSale::GetTabs());
        followSelection(before);
        // Runs even if the selection did not move, since the sales within the same subtab may have
        // changed.
        onTabChanged();
    } else {
        updateTablessList(EmpireInAppSale::GetByFormat(FavorView::kFormatTraditional));
    }
}

// Meant for when the tab feature is off; both callers here check that first. Drops sales that are
// sold out, inactive or bound to the gem or daily-login tab, as a flat list has no place for the
// latter.
void SalesData::updateTablessList(const Sales& sales) {
    if (tabsOn())
        log::error("GoldStoreTabFeature is active, SalesData:updateTablessList should not be called.");
    Sales kept;
    for (const Ref<EmpireInAppSale>& sale : sales) {
        if (sale->remaining() <= 0 || !sale->isActive())
            continue;
        if (isTabSpecificSale(sale.get())) {
            log::warning("Sale with fp_id %s is tab specific. Will not show this sale.", sale->fp_id());
            continue;
        }
        kept.push_back(sale);
    }
    SortSales(kept);
    _w->get("list"_k).as<Watcher>()->UpdateWithTableN(itemsOf(Entries(kept)));
}

// Shows what is already known at once, then forces a fetch, even if one is running; its sales
// arrive later through the class listener.
void SalesData::refreshSalesPage() {
    const std::vector<EmpireInAppSale::Tab> before = _tabs;
    setTabs(EmpireInAppSale::GetTabs());
    followSelection(before);
    _w->get("list"_k).as<Watcher>()->UpdateWithTableN(
        itemsOf(GetSalesList(_tabs, tab_id(), _w->get("sub_tab_id"_k).integer())));
    PromotionController::GetInstance().syncGoldStore(std::nullopt, false, true);
}

std::optional<double> SalesData::GetDailyLoginRefreshTime(const Sales& sales) {
    const double now = serverTime();
    std::optional<double> earliest;
    for (const Ref<EmpireInAppSale>& sale : sales) {
        if (!FavorView::IsDailyLoginSale(sale->is_bundled()))
            continue;
        const std::optional<double> extendEnds = sale->extend_ends();
        // Counts to the end of the extension if the sale is extended, otherwise to the end of all
        // claims, plus one second so that the fetch falls after that moment. An end 100 seconds
        // away gives 101, one that is now gives 1, and one a second ago gives 0 and is left out.
        const double refresh = (sale->extend() == 1 && extendEnds ? *extendEnds : sale->all_claim_ends()) - now + 1;
        if (refresh > 0 && (!earliest || refresh < *earliest))
            earliest = refresh;
    }
    return earliest;
}

// Counts progression steps that are ready or unlocked and daily logins whose claim time has
// passed; a null list counts as 0. The first progression sale is never counted as a step.
int SalesData::GetNumClaimable(const Sales* sales) {
    if (!sales)
        return 0;
    const double now = serverTime();
    int count = 0;
    for (const Ref<EmpireInAppSale>& sale : *sales) {
        if (FavorView::IsProgressionSale(sale->is_bundled()) && !FavorView::IsFirstProgressionSale(*sale)) {
            int status = sale->claim_status();
            // The stored status can lag behind the player's progress, so a locked step with a rule
            // is worked out again from that rule.
            if (status == SaleFormatUtils::PROGRESSION_SALE_LOCKED && !sale->free_claim_rule().empty())
                status = SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus(
                    SaleFormatUtils::ParseSaleTextPairs(sale->free_claim_rule()), sale->optin_sale());
            if (status == SaleFormatUtils::PROGRESSION_SALE_READY_TO_CLAIM ||
                status == SaleFormatUtils::PROGRESSION_SALE_UNLOCKED)
                ++count;
        } else if (FavorView::IsDailyLoginSale(sale->is_bundled())) {
            if (const std::optional<double> starts = sale->claim_starts(); starts && now > *starts)
                ++count;
        }
    }
    return count;
}

// Daily logins alone, without the progression steps of `GetNumClaimable`. A sale without a start
// time is not counted, nor is one that starts exactly now.
int SalesData::NumClaimableDailyLogins(const Sales* sales) {
    if (!sales)
        return 0;
    const double now = serverTime();
    int count = 0;
    for (const Ref<EmpireInAppSale>& sale : *sales)
        if (const std::optional<double> starts = sale->claim_starts();
            FavorView::IsDailyLoginSale(sale->is_bundled()) && starts && *starts < now)
            ++count;
    return count;
}

// Only the gem and daily-login tabs make a sale tab-specific; one that names other tabs, or none,
// still fits the flat list.
bool SalesData::isTabSpecificSale(const EmpireInAppSale* sale) {
    if (!sale || !sale->has("gold_store_tabs"_k))
        return false;
    const std::optional<std::vector<std::string>> tabs = sale->goldStoreTabs();
    if (!tabs)
        return false;
    for (const std::string& tab : *tabs)
        if (tab == GEM_STORE_TAB || tab == DAILY_LOGIN_TAB)
            return true;
    return false;
}

// The store's own list

void GoldStoreSalesData::onSalesUpdate() {
    // While filtered, the list stays as `setFilteredData` made it, whatever sales arrive.
    if (!is_filtered)
        SalesData::onSalesUpdate();
}

void GoldStoreSalesData::setFilteredData(const std::optional<Sales>& sales) {
    is_filtered = sales.has_value();
    if (!tabsOn())
        return updateTablessList(sales ? *sales : EmpireInAppSale::GetByFormat(FavorView::kFormatTraditional));
    if (!sales) {
        // No remembered tab means that no filter was applied to the tabs, so there is nothing to
        // restore.
        if (!pre_filtered_tab_id)
            return;
        setTabs(EmpireInAppSale::GetTabs());
        const int remembered = *std::exchange(pre_filtered_tab_id, std::nullopt);
        // If the position already matches, setting it would be no change for the listener to act
        // on, yet the tabs behind it are new, so the list is rebuilt directly.
        if (tab_id() == remembered)
            onTabChanged();
        else
            w()->set("tab_id"_k, remembered);
        return;
    }
    // Remembered only for the first filter. Filtering from tab 3 and then filtering again still
    // leads back to 3, not to the 1 that the first filter selected.
    if (!pre_filtered_tab_id)
        pre_filtered_tab_id = tab_id();
    setTabs(EmpireInAppSale::GetTabs(*sales));
    if (tab_id() == 1)
        onTabChanged();
    else
        w()->set("tab_id"_k, 1);
}

} // namespace veldrane
