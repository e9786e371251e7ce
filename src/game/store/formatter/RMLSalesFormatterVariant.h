#pragma once

#include "game/store/formatter/SaleFormatUtils.h"

#include <string>
#include <string_view>

/// This deployment's settings of the sale layouts.
namespace veldrane::RMLSalesFormatterVariant {

/// A button's class by claim state.
inline constexpr std::pair<int, std::string_view> BuyButtonStyle[] = {
    {SaleFormatUtils::PROGRESSION_SALE_UNLOCKED, "base_btn_bg"},
    {SaleFormatUtils::PROGRESSION_SALE_READY_TO_CLAIM, "base_btn_bg"},
    {SaleFormatUtils::PROGRESSION_SALE_CLAIMED, "hide"},
    {SaleFormatUtils::PROGRESSION_SALE_LOCKED, "base_btn_bg_grey"},
};
/// Every state's button says the same.
inline constexpr std::string_view BuyButtonLocalizationText = "claim_btn";
/// The toast of an unmet rule, by metric category; "campaign_level" has none.
inline constexpr std::pair<std::string_view, std::string_view> EnableRuleToastLocalizationText[] = {
    {SaleFormatUtils::METRIC_PLAYER_LEVEL, "sales_toast_player_level_required"},
    {SaleFormatUtils::METRIC_VIP_LEVEL, "sales_toast_vip_level_required"},
    {SaleFormatUtils::METRIC_PLAYER_POWER, "sales_toast_player_power_required"},
    {SaleFormatUtils::METRIC_HERO_LEVEL, "sales_toast_hero_level_required"},
    {SaleFormatUtils::METRIC_RESEARCH, "sales_toast_research_required"},
    {SaleFormatUtils::METRIC_BUILDING, "sales_toast_building_level_required"},
};
inline constexpr bool ShouldFormatProgressionSaleLine = false;
inline constexpr bool ShouldFormatDefaultRewardInfo = false;
inline constexpr bool AddProgressionSaleRedeemVfx = true;
/// Off: a click on a reward whose chain is not activated only says so.
inline constexpr bool RedirectToOptInSale = false;
inline constexpr bool HideTimerWithoutRescheduling = false;

constexpr std::string_view GetFirstProgressionSaleBuyButtonClass(int state) {
    for (const auto& [each, style] : BuyButtonStyle)
        if (each == state)
            return style;
    return {};
}

inline int UpdateLockedClaimStatus(const SaleFormatUtils::TextPairs& rule, std::int64_t optinSaleId) {
    return SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus(rule, optinSaleId);
}

struct LockedText {
    std::string text;
    /// Empty for a category without a toast.
    std::string key;
};
/// The toast of the first pair of the rule that is not met yet; its text is empty when every pair with a toast is met.
LockedText GetLockedProgressionSaleFormattedText(const SaleFormatUtils::TextPairs& rule);

} // namespace veldrane::RMLSalesFormatterVariant
