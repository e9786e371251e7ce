#pragma once

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"

#include <cmath>

namespace veldrane {

/// A number of seconds as a clock would show it.
struct Duration {
    /// Drops the fraction; a negative time and NaN count as 0.
    static Duration split(double totalSeconds) {
        using namespace NumberFormatter;
        const double whole = totalSeconds > 0 ? std::floor(totalSeconds) : 0;
        const int ofDay = toInt(std::fmod(whole, SECS_PER_DAY));
        return {std::floor(whole / SECS_PER_DAY), ofDay / SECS_PER_HR, ofDay % SECS_PER_HR / SECS_PER_MIN,
                ofDay % SECS_PER_MIN};
    }

    /// A double, since build times can exceed every integer type.
    double days;
    int hours;
    int minutes;
    int seconds;
};

} // namespace veldrane
