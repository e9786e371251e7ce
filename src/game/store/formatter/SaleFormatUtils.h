#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

/// How the sale layouts read the server's text pairs and the claim rules of progression sales, which the client
/// measures itself so that a reward becomes claimable as soon as its rule is met.
namespace veldrane::SaleFormatUtils {

/// Claim states of a progression sale.
inline constexpr int PROGRESSION_SALE_LOCKED = 1;
inline constexpr int PROGRESSION_SALE_UNLOCKED = 2;
/// For the first sale of a chain: bought.
inline constexpr int PROGRESSION_SALE_CLAIMED = 3;
/// The rule is met, but the chain's opt-in sale is not bought yet.
inline constexpr int PROGRESSION_SALE_READY_TO_CLAIM = 4;

/// Rule metrics: a category alone, or a category, a dot and a uid.
inline constexpr std::string_view METRIC_PLAYER_LEVEL = "player_level";
/// Measured by nothing on the client: 0.
inline constexpr std::string_view METRIC_CAMPAIGN_LEVEL = "campaign_level";
inline constexpr std::string_view METRIC_VIP_LEVEL = "vip_level";
inline constexpr std::string_view METRIC_PLAYER_POWER = "power";
inline constexpr std::string_view METRIC_HERO_LEVEL = "hero";
inline constexpr std::string_view METRIC_RESEARCH = "research";
inline constexpr std::string_view METRIC_BUILDING = "buildings";

inline constexpr int PROGRESSION_SALE_ANIMATION_IDLE = 1;
inline constexpr int PROGRESSION_SALE_ANIMATION_PLAY = 2;
inline constexpr int PROGRESSION_SALE_ANIMATION_STOP = 3;
inline constexpr double PROGRESSION_SALE_ANIMATION_TIME_SECONDS = 2;
inline constexpr std::string_view SALE_ACTIVATION_REQUIRED_LOCALIZATION_TOAST_KEY = "sales_toast_activation_required";

using TextPairs = std::map<std::string, std::string, std::less<>>;

/// An entry without a colon stays, with an empty value.
TextPairs ParseSaleTextPairs(std::string_view text);

struct CategoryData {
    std::string category;
    std::string category_metric;
};
CategoryData GetProgressionSaleCategoryData(std::string_view metric);

struct CriteriaMetric {
    std::string category;
    std::string category_metric;
    double value = 0;
};
CriteriaMetric GetProgressionSaleCriteriaMetric(std::string_view metric);

/// The state of a locked sale as its rule and its chain's opt-in sale give it now.
int UpdateProgressionSaleLockedClaimStatus(const TextPairs& rule, std::int64_t optinSaleId);

} // namespace veldrane::SaleFormatUtils
