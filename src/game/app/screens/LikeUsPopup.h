#pragma once

#include <string_view>

/// The invitation to like the game, which the launch popups may name.
namespace veldrane::LikeUsPopup {

inline constexpr std::string_view kDocument = "likeus_popup.rml";

void Register();

} // namespace veldrane::LikeUsPopup
