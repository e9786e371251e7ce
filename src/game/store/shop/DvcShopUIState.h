#pragma once

#include "base/Ref.h"

#include <functional>
#include <vector>

namespace veldrane {

class DvcShopSale;
class Watcher;

/// The whole state of the shop screen: one row of tabs in which the shop's own tabs stand beside the in-app sale tabs,
/// the subtabs of the chosen tab, and the sales of the chosen subtab with a banner sale and a description. The screen
/// writes `tab_state.selected` and `subtab_state.selected` (positions from 1); everything else follows until
/// `shutdown`.
namespace DvcShopUIState {

struct State {
    /// Tab records in tab order.
    Ref<Watcher> tabs;
    /// `selected`, `override_tab_width`, `subtabs`, `is_iap_tab`.
    Ref<Watcher> tab_state;
    /// `selected`, `iap_sales`, `dvc_sales`, `iap_banner`, `description`.
    Ref<Watcher> subtab_state;
    /// `user_sales`, once they have arrived.
    Ref<Watcher> dvc_state;
    /// Hands a sale position of the in-app list to the visibility reports.
    std::function<void(int position)> on_iap_sale_visible;
    std::function<void()> shutdown;
};

State GetState();

/// Higher priority first; equal priorities by uid, so that two sales never take one place.
bool DefaultDvcSaleOrderFunc(const Value& a, const Value& b);

struct Picked {
    /// Entries of `sale_def` and `user_sale`.
    Ref<Watcher> w_sales;
    std::function<void()> shutdown;
};
using Order = std::function<bool(const Value& a, const Value& b)>;
/// The visible ones of these shop sales, kept in order.
Picked PickDvcSalesByUids(const std::vector<const DvcShopSale*>& definitions, Order order = {});

} // namespace DvcShopUIState

} // namespace veldrane
