#pragma once

#include "base/Value.h"

#include <string>

/// The countdown of a war or of one of its slots: `timer` seconds were left, of `timer_length`, when its fields
/// arrived at the server time `startTime`.
namespace veldrane::WarCountdown {

double total(const Value& fields);
/// Never below 0 nor above the total.
double remaining(const Value& fields, double startTime);
/// From 0 at the start to 1 at the end; 0 without a length.
double progress(const Value& fields, double startTime);
std::string text(const Value& fields, double startTime);

} // namespace veldrane::WarCountdown
