#pragma once

#include <string_view>

/// How the last fight at a city ended.
namespace veldrane::CityState {

/// The server's ids, in the low bits of a city's state word.
inline constexpr int kDefaultState = 1;
inline constexpr int kVictoryState = 2;
inline constexpr int kRazedState = 3;

/// The looks of the city scene. The battle is the client's own.
inline constexpr std::string_view kDefaultStateStr = "default";
inline constexpr std::string_view kBattleStateStr = "battle";
inline constexpr std::string_view kVictoryStateStr = "victory";
inline constexpr std::string_view kRazedStateStr = "razed";

} // namespace veldrane::CityState
