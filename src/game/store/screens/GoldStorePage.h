#pragma once

#include <string_view>

/// The gold store's page: its tabs and subtabs, and a card for each sale of the selected one with its price, time
/// and buy button. `scrollTo` brings a sale's card into view.
namespace veldrane::GoldStorePage {

inline constexpr std::string_view kScript = "gold_store_page";

void Register();

} // namespace veldrane::GoldStorePage
