#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

class SyncedBuilding;

namespace GotoUtil {

/// What a go-to's `action` may be.
inline constexpr std::string_view ACTION_BUILD = "build";
inline constexpr std::string_view ACTION_UPGRADE = "upgrade";
inline constexpr std::string_view ACTION_DESTROY = "destroy";
inline constexpr std::string_view ACTION_SPEED_UP = "speed_up";
inline constexpr std::string_view ACTION_CANCEL = "cancel";
inline constexpr std::string_view ACTION_INFO = "info";
inline constexpr std::string_view ACTION_HERO = "hero";
inline constexpr std::string_view ACTION_GACHA = "herogacha";
inline constexpr std::string_view ACTION_REPAIR = "repair";
inline constexpr std::string_view ACTION_RESEARCH = "research";
inline constexpr std::string_view ACTION_TRAIN = "train";
inline constexpr std::string_view ACTION_RADAR_INTEL = "radar";
inline constexpr std::string_view ACTION_CLEAR = "clear";
inline constexpr std::string_view ACTION_EMPIRE_BUFFS = "empire_buffs";
inline constexpr std::string_view ACTION_CAMPAIGN = "campaign";

void SetCityScene();
/// Whether it is an invader, or an obstacle that is clear of the fog and can be paid for. False outside the city.
bool IsCityBuildingDestroyable(const Ref<SyncedBuilding>& building, bool skipRequirements = false);

} // namespace GotoUtil

} // namespace veldrane
