#pragma once

#include "framework/core/containers/Counts.h"

/// What the altar adds to the ten troop bonuses. Every other bonus gets 0.
namespace veldrane::AltarBonusHelper {

/// While this bonus is above 0, the conditional part counts too.
inline constexpr std::string_view EXECUTE_BUFF_ACTIVE = "altar_buff_active";

/// On top of the city's total so far.
double GetExtraCityBonus(std::string_view bonus, double accumulated, bool forceConditional = false);
/// What a buff with those benefits would add.
double GetExtraBuffBonus(std::string_view bonus, const CountMap& benefit);

} // namespace veldrane::AltarBonusHelper
