#pragma once

#include <string>
#include <string_view>

/// This deployment's digit images and VIP badge.
namespace veldrane::CustomDenomVariant {

inline constexpr std::string_view VipTextClass = "vip_text";
inline constexpr std::string_view VipTextRml = "pi_numbers_orange_%s.png";
inline constexpr std::string_view VipBackground = "vip_rank_purple.png";
/// Whether each VIP level brings a background of its own.
inline constexpr bool VipCustomBackground = false;
inline constexpr std::string_view QuantityClass = "top_right";
inline constexpr std::string_view AmountFormat = "x%s";

/// The image of a digit, a letter, "percent" or "period"; empty when there is none.
inline std::string Numbers(std::string_view key) {
    constexpr std::string_view kCharacters = "0123456789ktxdhm";
    const bool known = key.size() == 1 ? kCharacters.find(key) != key.npos : key == "percent" || key == "period";
    return known ? "pi_numbers_orange_" + std::string(key) + ".png" : "";
}

inline std::string VipNumbers(std::string_view key) {
    return Numbers(key);
}

constexpr std::string_view GetAlignmentClass(std::string_view alignment) {
    return alignment == "bottom_right" ? "align_right" : "no_align";
}

} // namespace veldrane::CustomDenomVariant
