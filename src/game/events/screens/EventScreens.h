#pragma once

#include "base/Ref.h"

#include <optional>
#include <string_view>
#include <vector>

namespace veldrane {

class GameEventRecord;

/// The documents of the events: the list, the points pages, the prizes, the HUD entry and icons, the histories,
/// the leaderboards and the event quests.
namespace EventScreens {

inline constexpr std::string_view kEventList = "gameeventsv2_option_popup.rml";
inline constexpr std::string_view kHudEntry = "gameevent_hud.rml";
inline constexpr std::string_view kHistory = "gameeventsv2_history.rml";
inline constexpr std::string_view kHistoryRewards = "gameeventsv2_history_rewards_popup.rml";
inline constexpr std::string_view kLeaderboards = "leaderboards.rml";
inline constexpr std::string_view kEventQuests = "event_quests.rml";

void Register();

/// The events that the list shows in a province: matched solo events, then those of the first generation, each in
/// visible order.
std::vector<Ref<GameEventRecord>> VisibleEvents(std::optional<int> provinceId);

} // namespace EventScreens
} // namespace veldrane
