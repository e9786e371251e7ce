/*
 * Turns Unix timestamps into calendar fields or text. Both public functions go through `split`, so
 * they agree on rounding, range and zone.
 */
#include "platform/app/Calendar.h"

#include <array>
#include <cmath>
#include <ctime>

namespace veldrane::platform {
namespace {

std::tm split(double timestamp, TimeZone zone) {
    constexpr double kLimit = 1e15;
    // Flooring puts -0.5 in second -1, the last one of 1969, where a plain cast would give 0. NaN
    // fails the comparison and so becomes 0 too.
    const std::time_t seconds = std::abs(timestamp) < kLimit ? static_cast<std::time_t>(std::floor(timestamp)) : 0;
    std::tm fields{};
    if (zone == TimeZone::Utc) {
        gmtime_r(&seconds, &fields);
    } else {
        // `localtime_r` need not look at the zone setting itself, so this lets a changed zone
        // count.
        tzset();
        localtime_r(&seconds, &fields);
    }
    return fields;
}

} // namespace

CalendarDate calendarDate(double timestamp, TimeZone zone) {
    const std::tm fields = split(timestamp, zone);
    return {.year = fields.tm_year + 1900,
            .month = fields.tm_mon + 1,
            .day = fields.tm_mday,
            .hour = fields.tm_hour,
            .minute = fields.tm_min,
            .second = fields.tm_sec,
            .weekday = fields.tm_wday + 1,
            .yearDay = fields.tm_yday + 1};
}

std::string formatDate(const std::string& format, double timestamp, TimeZone zone) {
    const std::tm fields = split(timestamp, zone);
    std::array<char, 256> text{};
    // `strftime` returns 0 when text and terminator exceed the buffer, so an overlong result comes
    // out empty.
    return {text.data(), std::strftime(text.data(), text.size(), format.c_str(), &fields)};
}

} // namespace veldrane::platform
