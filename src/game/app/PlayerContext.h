#pragma once

#include "base/Value.h"

#include <string_view>

/// What much of the game asks before it shows or offers something, answered without the tutorial or the alliance
/// feature: whether a tutorial leads the player, and the player's alliance.
namespace veldrane::PlayerContext {

/// Popups, hot keys and scenes that would interrupt the tutorial wait while it leads.
bool tutorialLeads();
inline constexpr std::string_view kTutorialStartedNotification = "TutorialManager.kNotificationTutorialStarted";
/// Posted a short while after a tutorial has ended.
inline constexpr std::string_view kTutorialEndedNotification = "TutorialManager.kNotificationTutorialEnded";

bool hasAlliance();
/// 0 without an alliance.
int allianceId();
/// The record; absent without an alliance.
Value alliance();

} // namespace veldrane::PlayerContext
