#pragma once

#include <string>

namespace veldrane::platform {

enum class TimeZone { Local, Utc };

struct CalendarDate {
    int year = 1970;
    /// 1 to 12.
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    /// 1 is Sunday.
    int weekday = 5;
    /// 1 is the first of January.
    int yearDay = 1;
};

/// A timestamp that the calendar cannot hold gives the date of timestamp 0.
CalendarDate calendarDate(double timestamp, TimeZone zone);

/// Formats with the conversions of `strftime`, such as "%x %X".
std::string formatDate(const std::string& format, double timestamp, TimeZone zone);

} // namespace veldrane::platform
