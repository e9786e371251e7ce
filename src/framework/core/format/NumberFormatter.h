#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Amounts, timers and percentages as the screens show them, in the player's language.
namespace veldrane::NumberFormatter {

inline constexpr int SECS_PER_MIN = 60;
inline constexpr int SECS_PER_HR = 3600;
inline constexpr int SECS_PER_DAY = 86400;
inline constexpr int MINS_PER_HR = 60;

/// Far enough below 10^15 that a value under it stays exact after a timestamp has been added or subtracted.
inline constexpr double PRECISION_LIMIT = 1e15 - 1598545057;
inline constexpr double TRILLION = 1e12;
inline constexpr double BILLION = 1e9;
/// What one star stands for.
inline constexpr double ASTERISK = 1e100;
inline constexpr std::string_view MAX_TRAIL_TRILLIONS = "TTTTTTTTTTTTTTTTTTTTTTTTT";

/// The number with the digit grouping of the current language, not rounded.
std::string localize(double number);
inline std::string Localize(double number) {
    return localize(number);
}

/// The amount in full up to `abbrvAbove` (by default the configured threshold), in short form beyond it or when
/// forced, and with stars from 10^97 on.
std::string abbreviateNum(double amount, std::optional<double> abbrvAbove = {}, bool force = false,
                          bool noRound = false);
bool shouldNotAbbrv(double amount, std::optional<double> abbrvAbove);
bool hasPrecisionLoss(double num);
/// Appends at most three stars.
std::string addAsterisks(std::string text, int count);
/// Until this is called, nothing is abbreviated for its size.
void ConfigureAbbriviateThreshold(double value);

/// "00:05", "59:59", "01:00:00", "2d 13:00:00". Rounds up; a negative time shows as "00:00".
std::string formatTimer(double remaining, bool commaFormatDays = false);
/// How long ago, in the largest whole unit. `currentTime` defaults to the wall clock.
std::string timeSince(std::optional<double> timestamp, std::optional<double> currentTime = {});
std::string localizeTimeFormatDHMS(double day, int hour, int min, int sec, bool commas = false);

/// Takes the figure to show: 12.5 for twelve and a half percent.
std::string FormatPercentage(double value);
std::string FormatPercentage(std::string_view value);

} // namespace veldrane::NumberFormatter

namespace veldrane::NumberUtils {

/// "percent" shows a fraction as a percentage, "time" shows seconds as a timer, any other unit a whole number.
std::string FormatNumberByUnit(std::string_view unit, double value);

} // namespace veldrane::NumberUtils
