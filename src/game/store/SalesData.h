#pragma once

#include "base/Signal.h"
#include "game/store/EmpireInAppSale.h"

#include <optional>
#include <vector>

namespace veldrane {

class Watcher;

/// The gold store's sale list as documents bind it: the store tabs, the selected tab and subtab, the sorted sales to
/// show and the layout branch of the list. It follows the sales by itself until `shutdown`.
///
/// `w` holds `list` (entries of `sale` and `ui_index`, from 1), `tabs`, `tab_id` and `sub_tab_id` (positions from 1;
/// 0 selects nothing) and `store_template_branch` (0 ordinary sales, 1 the gem store, 2 the daily-login store).
class SalesData : public Object {
public:
    static constexpr std::string_view GEM_STORE_TAB = "storefronttab_gemstore";
    static constexpr std::string_view DAILY_LOGIN_TAB = "storefronttab_dailyloginstore";
    static constexpr std::string_view kRefreshNotification = "refresh_sale_page";

    using Sales = std::vector<Ref<EmpireInAppSale>>;

    SalesData();
    ~SalesData() override;

    const Ref<Watcher>& w() const { return _w; }
    const std::vector<EmpireInAppSale::Tab>& tabs() const { return _tabs; }
    void shutdown();
    void onTabChanged();
    virtual void onSalesUpdate();
    void updateTablessList(const Sales& sales);
    void refreshSalesPage();

    /// The layout of a tab's cards, by the tab's name: 0 ordinary sales, 1 the gem store, 2 the daily-login store.
    static int TemplateBranch(std::string_view tabName);
    /// Sold out last, then by view order as a number, those without one last. Sorts in place.
    static void SortSales(Sales& sales);
    /// The entries of one subtab, its own sales sorted on the way.
    static Value GetSalesList(std::vector<EmpireInAppSale::Tab>& tabs, int tab, int subtab);
    /// Seconds until a daily-login package must be fetched again; absent when none must.
    static std::optional<double> GetDailyLoginRefreshTime(const Sales& sales);
    static int GetNumClaimable(const Sales* sales);
    static int NumClaimableDailyLogins(const Sales* sales);
    static bool isTabSpecificSale(const EmpireInAppSale* sale);
    static Value Entries(const Sales& sales);

protected:
    void init() override;
    void setTabs(std::vector<EmpireInAppSale::Tab> tabs);
    /// Moves the selection to where the tab and subtab selected among `before` stand now; false when they stand where
    /// they stood, or are gone.
    bool followSelection(const std::vector<EmpireInAppSale::Tab>& before);
    int tab_id() const;

private:
    Ref<Watcher> _w;
    std::vector<EmpireInAppSale::Tab> _tabs;
    Connections _listeners;
    /// Set while the selection moves with its tab, so that the list is made once, for both positions.
    bool _reselecting = false;
};

/// The gold store's list that can be narrowed to a given set of sales and later restored, back on the tab that was
/// selected before.
class GoldStoreSalesData final : public SalesData {
public:
    bool is_filtered = false;
    std::optional<int> pre_filtered_tab_id;

    void setFilteredData(const std::optional<Sales>& sales);
    void onSalesUpdate() override;
};

} // namespace veldrane
