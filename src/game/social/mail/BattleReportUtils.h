#pragma once

#include "base/Value.h"

#include <string_view>

namespace veldrane::rml {
class Element;
}

/// How a battle ended, as battle reports number it, and which report statuses count as what.
namespace veldrane::BattleReportUtils {

inline constexpr int kNoResult = 0;
inline constexpr int kDrawResult = 1;
inline constexpr int kAtkWinResult = 2;
inline constexpr int kDefWinResult = 3;

bool isVictory(std::string_view status);
bool isGloriousVictory(std::string_view status);
bool isDefeat(std::string_view status);

} // namespace veldrane::BattleReportUtils

/// A titled block of lines, "+ name" each, for report documents.
namespace veldrane::BattleReportList {

/// `listings` maps keys to text keys of names; the line of "specialization" carries the rank-up arrow.
void BuildTable(rml::Element& parent, std::string_view title, const Value& listings);

} // namespace veldrane::BattleReportList
