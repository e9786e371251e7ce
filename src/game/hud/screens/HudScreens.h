#pragma once

#include "framework/ui/documents/UIDocument.h"

/// The bars of the heads-up display, and the pages that they lead to.
namespace veldrane::HudScreens {

inline constexpr std::string_view kCityBar = "city_bar.rml";
inline constexpr std::string_view kResourceBar = "resource_bar.rml";
inline constexpr std::string_view kBottomBar = "bottom_bar.rml";
inline constexpr std::string_view kMoreMenu = "more_menu.rml";
inline constexpr std::string_view kWorldPage = "world_map.rml";
inline constexpr std::string_view kMailPage = "mail_home.rml";

void Register();
/// Empty when the load fails.
Ref<UIDocument> LoadHidden(std::string_view documentName);

} // namespace veldrane::HudScreens
