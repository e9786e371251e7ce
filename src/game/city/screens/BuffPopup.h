#pragma once

#include <string_view>

/// The list of the boosts that run on the player now, by display category, with what each gives and how long it has
/// left, and the subscriptions' benefits below them. A push note about a boost opens it.
namespace veldrane::BuffPopup {

inline constexpr std::string_view kDocument = "buff_popup.rml";

void Register();

} // namespace veldrane::BuffPopup
