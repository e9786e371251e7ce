#pragma once

#include <string_view>

/// The kinds of march, as the server names them; each is also the name of the action that sends one.
namespace veldrane::WorldMapArmyGlobals::type {

inline constexpr std::string_view ATTACK = "attack";
inline constexpr std::string_view SCOUT = "scout";
inline constexpr std::string_view GATHER = "gather";
inline constexpr std::string_view ENCAMP = "encamp";
inline constexpr std::string_view DIGGING = "digging";
inline constexpr std::string_view HERO_ATTACK = "hero_attack";
inline constexpr std::string_view LINEUP_REINFORCE = "lineup_reinforce";
inline constexpr std::string_view RALLY = "rally";
inline constexpr std::string_view REINFORCE = "reinforce";
inline constexpr std::string_view WAR = "war";

} // namespace veldrane::WorldMapArmyGlobals::type
