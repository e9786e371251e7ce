#pragma once

#include <string_view>

/// The pages and popups that list, sell and use items.
namespace veldrane::ItemScreens {

/// Takes a MarketStoreData as `custom_market_data`.
inline constexpr std::string_view kMarketPage = "market_store.rml";

void Register();

void RegisterItemStore();
void RegisterItemTable();
void RegisterSingleItemPopup();
void RegisterMarketPage();
void RegisterBoostPresetPage();

} // namespace veldrane::ItemScreens
