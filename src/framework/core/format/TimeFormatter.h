#pragma once

#include <string>

/// Durations (seconds) and timestamps (seconds since 1970) as the screens show them.
namespace veldrane::TimeFormatter {

/// Like `NumberFormatter::formatTimer`, but only "3d" from a day on.
std::string FormatTimerShort(double remaining);

/// "HH:MM:SS" in local time.
std::string FormatTimeStrFromTimestamp(double timestamp);
std::string FormatLocalizedTimestampStr(double timestamp, bool showSeconds = false);
std::string FormatLocalizedDateStrFromTimestamp(double timestamp);
/// "1970-01-01T00:00:00Z".
std::string UnixToIso(double timestamp);

/// A timer text of the whole seconds, whatever their sign; "0" for none.
std::string LocalizeTimeFormat(double seconds, bool noComma = false);
/// A phrase in the largest unit that fits: "1.5 days".
std::string LocalizeToNearestTime(double seconds, bool capitalizeFirstCharacter = false, bool abbreviate = false);
/// The largest units that are not zero: "2h 2m".
std::string HumanFormat(double seconds, int maxUnits = 4);
std::string HumanTwo(double seconds);

} // namespace veldrane::TimeFormatter
