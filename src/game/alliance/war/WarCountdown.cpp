/*
 * Derives the seconds left from a record's fields and the server clock at each call, so nothing is
 * stored here. The fraction and the text both build on the same clamped value.
 */
#include "game/alliance/war/WarCountdown.h"

#include "framework/core/format/NumberFormatter.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane::WarCountdown {

double total(const Value& fields) {
    return fields["timer_length"_k].number();
}

double remaining(const Value& fields, double startTime) {
    // Only whole elapsed seconds are taken off: with `timer` 90 and 12.7 seconds gone, 78 are
    // left.
    const double left = fields["timer"_k].number() - std::floor(serverTime() - startTime);
    // The inner max keeps the upper bound from falling below 0, since clamp needs its bounds in
    // order.
    return std::clamp(left, 0.0, std::max(total(fields), 0.0));
}

double progress(const Value& fields, double startTime) {
    const double length = total(fields);
    return length == 0 ? 0 : 1 - remaining(fields, startTime) / length;
}

std::string text(const Value& fields, double startTime) {
    return NumberFormatter::formatTimer(remaining(fields, startTime));
}

} // namespace veldrane::WarCountdown
