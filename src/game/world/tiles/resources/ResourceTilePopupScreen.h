/*
 * Names the document that `Open` loads for a resource tile and declares `Register`.
 */
#pragma once

#include <string_view>

namespace veldrane::ResourceTilePopupScreen {

inline constexpr std::string_view kDocument = "resource_tile_popup.rml";

void Register();

} // namespace veldrane::ResourceTilePopupScreen
