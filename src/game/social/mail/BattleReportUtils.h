#pragma once

/// How a battle ended, as battle reports number it.
namespace veldrane::BattleReportUtils {

inline constexpr int kNoResult = 0;
inline constexpr int kDrawResult = 1;
inline constexpr int kAtkWinResult = 2;
inline constexpr int kDefWinResult = 3;

} // namespace veldrane::BattleReportUtils
