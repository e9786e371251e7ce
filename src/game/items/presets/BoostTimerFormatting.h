#pragma once

#include "base/Markup.h"

#include <optional>

/// The rows that show a running boost. Values are fractions: 0.25 shows as 25%.
namespace veldrane::BoostTimerFormatting {

Markup FormatBoostTimer(double remaining, double boost_value, std::optional<double> gather_time = {});
Markup FormatBoostDebuffTimer(double remaining, double boost_value, double debuff_value,
                              std::optional<double> gather_time = {});

} // namespace veldrane::BoostTimerFormatting
