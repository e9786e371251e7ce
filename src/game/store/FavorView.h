#pragma once

#include <string>

/// The pages on which sales are offered in context. An item's or a research's uid follows a `_BASE`.
namespace veldrane::FavorView {

inline constexpr std::string_view PAGE_BUILDING_GATES = "building_gates";
inline constexpr std::string_view PAGE_CEMETERY = "cemetery";
inline constexpr std::string_view PAGE_COMMANDER_TROOPS = "commander_troops";
inline constexpr std::string_view PAGE_EMBEDDED_FEATURE_BEAST_SKILL = "embedded_feature_beast_skill";
inline constexpr std::string_view PAGE_EMBEDDED_FEATURE_ORACLE_TEMPLE = "embedded_feature_oracle_temple";
inline constexpr std::string_view PAGE_GEAR_BUFFS = "gear_buffs";
inline constexpr std::string_view PAGE_GET_EXPLORER_DUNGEON = "get_explorer_dungeon";
inline constexpr std::string_view PAGE_GET_ITEM_BASE = "get_item_";
inline constexpr std::string_view PAGE_ITEM_GATE_BASE = "item_gate_";
inline constexpr std::string_view PAGE_HERO_LEVEL_UNLOCK_ITEM_BASE = "hero_level_unlock_item_";
inline constexpr std::string_view PAGE_PRIZE_CAVE_AUTOPLAY = "prize_cave_autoplay";
inline constexpr std::string_view PAGE_RESEARCH_GATE_BASE = "research_gate_";
inline constexpr std::string_view PAGE_RURAL_PLOT = "rural_plot";
inline constexpr std::string_view PAGE_UNLOCK_BUILDING_BASE = "unlock_building_";
inline constexpr std::string_view PAGE_UNLOCK_ENCHANTERS_HALL = "unlock_enchanters_hall";
inline constexpr std::string_view PAGE_UNLOCK_OFFICER_TRAIN = "unlock_officer_train";
inline constexpr std::string_view PAGE_URBAN_PLOT = "urban_plot";
inline constexpr std::string_view PAGE_SECOND_BUILD = "second_build";
inline constexpr std::string_view PAGE_SECOND_RESEARCH = "second_research";
inline constexpr std::string_view PAGE_UPGRADE_ENCHANTERS_HALL = "upgrade_enchanters_hall";
inline constexpr std::string_view PAGE_UPGRADE_OFFICER_TRAIN = "upgrade_officer_train";
inline constexpr std::string_view PAGE_UPGRADE_TREASURY = "upgrade_treasury";

/// The display formats that a sale's `allowed_formats` names: the gold store, the thin banners and the city's icon.
inline constexpr std::string_view kFormatTraditional = "1";
inline constexpr std::string_view kFormatThin = "2";
inline constexpr std::string_view kFormatIcon = "3";

/// The view that needs no markup of its own.
inline constexpr std::string_view kDefaultViewId = "default";
/// Texts sought within view ids and template names.
inline constexpr std::string_view BUNDLE_SALE_VIEW_ID = "bundle_sale";
inline constexpr std::string_view MEDIUM_CARD_VIEW_ID = "medium_card";
inline constexpr std::string_view SMALL_CARD_VIEW_ID = "small_card";
inline constexpr std::string_view META_REWARD_VIEW_ID = "meta_reward";
inline constexpr std::string_view ANCHOR_SALE_VIEW_ID = "anchor_sale";
inline constexpr std::string_view DAILY_DEAL_BANNER = "daily_deal_banner";
inline constexpr std::string_view DAILY_DEAL = "daily_deal";

/// Values of a sale's `is_bundled`.
inline constexpr int kBundledProgression = 2;
inline constexpr int kBundledDailyLogin = 3;

inline bool IsProgressionSale(int isBundled) {
    return isBundled == kBundledProgression;
}
inline bool IsDailyLoginSale(int isBundled) {
    return isBundled == kBundledDailyLogin;
}
inline bool IsSmallCard(std::string_view viewId) {
    return viewId.find(SMALL_CARD_VIEW_ID) != std::string_view::npos;
}
inline bool IsMediumCard(std::string_view viewId) {
    return viewId.find(MEDIUM_CARD_VIEW_ID) != std::string_view::npos;
}
/// The opt-in sale that opens a chain: the one that its sales name, or one that names none.
template <class Sale> bool IsFirstProgressionSale(const Sale& sale) {
    return IsProgressionSale(sale.is_bundled()) && (sale.optin_sale() == 0 || sale.optin_sale() == sale.fp_id());
}
template <class Sale> bool IsFirstDailyLoginSale(const Sale& sale) {
    return IsDailyLoginSale(sale.is_bundled()) && (sale.optin_sale() == 0 || sale.optin_sale() == sale.fp_id());
}

/// The page that sells an item which the use of another consumes.
inline std::string GetPageFavorItemUseCost(std::string_view itemUid) {
    return "favor_item_use_cost_" + std::string(itemUid);
}

/// The page of the sale that is shown inside a building's page.
inline std::string GetPageEmbeddedCityBuilding(std::string_view buildingUid) {
    return "embedded_city_building_" + std::string(buildingUid);
}

/// The page of the offers of more loadout slots for that hero.
inline std::string GetPageHeroGearPresetSlot(int heroId) {
    return "hero_gear_preset_slot_" + std::to_string(heroId);
}

} // namespace veldrane::FavorView
