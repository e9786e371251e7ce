/*
 * Formats durations and Unix timestamps for display. Durations go through Duration::split, except
 * in LocalizeToNearestTime, which walks the unit table itself; the clock-like layout comes from
 * NumberFormatter. Timestamps are first turned into calendar fields, in local time except for
 * UnixToIso, whose trailing Z requires UTC.
 */
#include "framework/core/format/TimeFormatter.h"

#include "base/Strings.h"
#include "framework/core/format/Duration.h"
#include "framework/engine/Localizator.h"
#include "platform/app/Calendar.h"

#include <fmt/core.h>

namespace veldrane::TimeFormatter {
namespace {

using platform::calendarDate;
using platform::CalendarDate;
using platform::TimeZone;

struct TimeUnit {
    std::string_view key;
    double seconds;
    int decimalPlaces;
};

// Largest first, because LocalizeToNearestTime stops at the first unit that fits.
constexpr TimeUnit kTimeUnits[] = {
    {"time_unit_day", NumberFormatter::SECS_PER_DAY, 2},
    {"time_unit_hour", NumberFormatter::SECS_PER_HR, 2},
    {"time_unit_minute", NumberFormatter::SECS_PER_MIN, 0},
    {"time_unit_second", 1, 0},
};

Value datePlaceholders(const CalendarDate& date) {
    return {{"month", date.month}, {"day", date.day}, {"year", date.year - 2000}};
}

} // namespace

std::string FormatTimerShort(double remaining) {
    // Rounds up as formatTimer does, so that both agree on where a day begins: 86399.5 becomes
    // 86400 and shows one day here, rather than falling through to the long timer text.
    const Duration time = Duration::split(std::ceil(remaining));
    if (time.days == 0)
        return NumberFormatter::formatTimer(remaining);
    return fmt::format("{:.0f}{}", time.days, localize("formattime_d"));
}

std::string FormatTimeStrFromTimestamp(double timestamp) {
    const CalendarDate date = calendarDate(timestamp, TimeZone::Local);
    return fmt::format("{:02}:{:02}:{:02}", date.hour, date.minute, date.second);
}

std::string FormatLocalizedTimestampStr(double timestamp, bool showSeconds) {
    const CalendarDate date = calendarDate(timestamp, TimeZone::Local);
    Value placeholders = datePlaceholders(date);
    placeholders.set("hour", date.hour);
    placeholders.set("minute", fmt::format("{:02}", date.minute));
    placeholders.set("second", fmt::format("{:02}", date.second));
    return localize(showSeconds ? "date_time_format" : "date_time_format_noseconds", placeholders);
}

std::string FormatLocalizedDateStrFromTimestamp(double timestamp) {
    return localize("date_format", datePlaceholders(calendarDate(timestamp, TimeZone::Local)));
}

std::string UnixToIso(double timestamp) {
    const CalendarDate date = calendarDate(timestamp, TimeZone::Utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", date.year, date.month, date.day, date.hour, date.minute,
                       date.second);
}

std::string LocalizeTimeFormat(double seconds, bool noComma) {
    // The sign is dropped here, so the negative wording of localizeTimeFormatDHMS is not reached.
    // A time under one second splits into zeros and gives "0".
    const Duration time = Duration::split(std::abs(seconds));
    return NumberFormatter::localizeTimeFormatDHMS(time.days, time.hours, time.minutes, time.seconds, !noComma);
}

std::string LocalizeToNearestTime(double seconds, bool capitalizeFirstCharacter, bool abbreviate) {
    const std::string_view prefix = capitalizeFirstCharacter ? "capital_" : "lower_";
    for (const TimeUnit& unit : kTimeUnits) {
        if (seconds >= unit.seconds) {
            // 129600 seconds gives 1.5 days. Rounding does not move on to the next unit: 3599
            // seconds is 59.98 minutes and reads as 60 minutes.
            const double value = roundp(seconds / unit.seconds, unit.decimalPlaces);
            // The plural follows the rounded value, so 80 seconds counts as 1 and is singular,
            // while 100 seconds counts as 2.
            const std::string_view suffix = abbreviate ? "_short" : value > 1 ? "s" : "";
            return localize(fmt::format("{}{}{}", prefix, unit.key, suffix), {{"time", value}});
        }
    }
    return localize(fmt::format("{}time_unit_seconds{}", prefix, abbreviate ? "_short" : ""), {{"time", 0}});
}

std::string HumanFormat(double seconds, int maxUnits) {
    const Duration time = Duration::split(seconds);
    const std::pair<double, std::string> units[] = {
        {time.days, localize("formattime_d")}, {time.hours, "h"}, {time.minutes, "m"}, {time.seconds, "s"}};
    std::vector<std::string> parts;
    for (const auto& [count, unit] : units) {
        // Zero units are skipped without using up the limit: with two units, 3605 seconds gives
        // "1h 5s". The rest is cut off, not rounded, and a limit below 1 counts as 1.
        if (count > 0 && std::ssize(parts) < std::max(maxUnits, 1))
            parts.push_back(numberToText(count) + unit);
    }
    return parts.empty() ? "0s" : strings::join(parts, " ");
}

std::string HumanTwo(double seconds) {
    return HumanFormat(seconds, 2);
}

} // namespace veldrane::TimeFormatter
