#pragma once

#include <string_view>

namespace veldrane {

class WorldMapTile;

/// The popup of a tapped ruin, with its bottom buttons, and the popup of what each of its levels gives.
namespace RuinScreens {

inline constexpr std::string_view kPopup = "ruin_popup.rml";
inline constexpr std::string_view kInfoPopup = "ruin_popup_info.rml";

/// Whether a tap on the tile opens the ruin popup: a ruin control point whose definition the sheets hold.
bool IsRuin(const WorldMapTile& tile);
void Register();

} // namespace RuinScreens

} // namespace veldrane
