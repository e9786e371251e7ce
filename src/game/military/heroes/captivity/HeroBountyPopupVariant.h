/*
 * Supplies one compile-time constant, the style class of a bounty button.
 */
#pragma once

#include <string_view>

namespace veldrane::HeroBountyPopupVariant {

inline constexpr std::string_view bountyBtnStyleClass = "navigation";

} // namespace veldrane::HeroBountyPopupVariant
