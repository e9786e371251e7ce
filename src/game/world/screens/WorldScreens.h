#pragma once

#include <string_view>

/// The world map's popups: the empty tile's, the march's, the zoom focus icon, and those that the sample lacks.
namespace veldrane::WorldScreens {

/// The tile popup of an ally's city that takes reinforcements, with `tile`, `context` and the `available` room.
inline constexpr std::string_view kReinforcePopup = "reinforce_popup";
/// A place on the map that offers the player nothing to do: its name, and what it is and why.
inline constexpr std::string_view kPlacePopup = "world_place_popup";
/// The modal for a city that takes none.
inline constexpr std::string_view kNeedEmbassyPopup = "need_embassy_popup.rml";
/// The page on which a reinforcement takes its place in the line-up, with `tile`, when line-up combat is on.
inline constexpr std::string_view kLineupOverview = "lineup_overview";

void Register();

} // namespace veldrane::WorldScreens
