#pragma once

#include <functional>
#include <string_view>

namespace veldrane {
class DvcShopSale;
}

/// The shop of items sold for premium currency: one row of tabs where the in-app offers stand beside the shop's own
/// tabs, the subtabs of the chosen tab with its description, and the chosen subtab's sales, each with its price and buy
/// button. The "more" menu opens it.
namespace veldrane::DvcShopPage {

inline constexpr std::string_view kScript = "dvc_shop";

/// Asks the player to pay the sale's price and sends the purchase; `onDone` runs with the answer, whatever it is.
void Buy(const DvcShopSale& sale, std::function<void()> onDone);

void Register();

} // namespace veldrane::DvcShopPage
