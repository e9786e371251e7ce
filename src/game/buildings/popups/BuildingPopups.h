#pragma once

#include <string_view>

/// The popups that building actions open, each with its parameters.
namespace veldrane::BuildingPopups {

/// `request_cancel`, a function.
inline constexpr std::string_view kCancel = "build_twobtn_popup.rml";
/// `slot`
inline constexpr std::string_view kDemolish = "build_demolish_popup.rml";
/// `building`: the record whose work fills the queue.
inline constexpr std::string_view kQueueFull = "build_speedup_popup.rml";
/// `level`
inline constexpr std::string_view kStrongholdLevelUp = "build_stronghold_levelup_popup.rml";
/// Posted when the stronghold's level-up popup has gone.
inline constexpr std::string_view kStrongholdLevelUpClosed = "build_stronghold_levelup_popup.unload";
/// `title`, `desc`, `slot_id`, `location` and `requirements`.
inline constexpr std::string_view kUnlockPlot = "unlock_plots_popup.rml";
/// `slot`: an obstacle, what clearing it takes and the way to clear it.
inline constexpr std::string_view kClearObstacle = "build_clear_obstacle_popup.rml";
/// `slot`
inline constexpr std::string_view kMultiUpgrade = "build_multi_upgrade_popup.rml";

/// The id by which guided flows find the button that unlocks a plot.
inline constexpr std::string_view kUnlockButton = "unlock_btn";
/// And the one that clears an obstacle.
inline constexpr std::string_view kClearButton = "clear_btn";

void Register();

} // namespace veldrane::BuildingPopups
