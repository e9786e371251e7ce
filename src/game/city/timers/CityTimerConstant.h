#pragma once

#include <string_view>

/// The server's tutorial steps name timers by these, so a change has to be made on both sides.
namespace veldrane::CityTimerConstant::type {

inline constexpr std::string_view BUILD = "building";
inline constexpr std::string_view MARCH = "marching";
/// The kind of march that digs.
inline constexpr std::string_view DIG = "digging";
inline constexpr std::string_view RESEARCH = "researching";
inline constexpr std::string_view DAILYQUEST = "daily_quest";
inline constexpr std::string_view ALLIANCEQUEST = "alliance_quest";
inline constexpr std::string_view VIPQUEST = "vip_quest";
inline constexpr std::string_view TRAIN = "training";
inline constexpr std::string_view CRAFT = "crafting";
inline constexpr std::string_view ALLIANCEWAR = "alliancewar";
inline constexpr std::string_view CONVERT = "converting";
inline constexpr std::string_view HEAL = "healing";
inline constexpr std::string_view TILEEXPANSION = "EmpireTileExpansion";
inline constexpr std::string_view MISSILE = "missile";
inline constexpr std::string_view MISSILECOOLDOWN = "missile_cooldown";

} // namespace veldrane::CityTimerConstant::type
