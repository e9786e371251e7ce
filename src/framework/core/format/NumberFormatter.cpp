/*
 * Turns amounts, countdowns, elapsed times and percentages into display text, fetching the wording
 * by key from the localizer. abbreviateNum strips the sign, then picks full digits, shortNumber or
 * the star form, using a threshold in Runtime that ConfigureAbbriviateThreshold replaces. Timers
 * go through Duration::split and timerText, while localizeTimeFormatDHMS hands timerText its own
 * parts. FormatNumberByUnit routes a value by its unit name.
 */
#include "framework/core/format/NumberFormatter.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/core/format/Duration.h"
#include "framework/engine/Localizator.h"
#include "platform/app/Clock.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veldrane::NumberFormatter {
namespace {

constexpr int kDigitsPerStar = 100;
constexpr int kMostDigitsWithoutStar = 97;
constexpr int kMostStarsShown = 3;
constexpr double kLeastStarAmount = 0.001;

struct Abbreviation {
    double threshold = std::numeric_limits<double>::infinity();
};

struct ElapsedPhrase {
    double upTo;
    std::string_view key;
    /// The seconds in the unit that the phrase counts; 0 for a phrase without a count.
    double unit = 0;
};

// Rows must stay in ascending order, since timeSince takes the first whose limit is not exceeded.
// From the second row on, limits sit one second below a full unit: 7199 seconds is still
// "time_hour", while 7199.5 passes that limit and rounds to 2 hours.
constexpr ElapsedPhrase kElapsedPhrases[] = {
    // Anything that rounds to one second reads "a second ago", never "1 seconds ago".
    {1.5, "time_second"},
    {SECS_PER_MIN - 1, "time_seconds", 1},
    {2 * SECS_PER_MIN - 1, "time_minute"},
    {SECS_PER_HR - 1, "time_minutes", SECS_PER_MIN},
    {2 * SECS_PER_HR - 1, "time_hour"},
    {SECS_PER_DAY - 1, "time_hours", SECS_PER_HR},
    {2 * SECS_PER_DAY - 1, "time_day"},
    {99 * SECS_PER_DAY - 1, "time_days", SECS_PER_DAY},
};

bool fitsInFull(double amount, double threshold) {
    return !hasPrecisionLoss(amount) && amount <= threshold;
}

std::string starForm(double amount, int digits, double threshold, bool noRound) {
    // For 5e102, digits is 103, so one star is divided out and 500 remains. For 1e98, digits is
    // 99, so no star comes from this line, but the check below adds one and leaves 0.01.
    int stars = digits > kDigitsPerStar ? digits / kDigitsPerStar : 0;
    double reduced = amount / std::pow(ASTERISK, stars);
    if (digits - stars * kDigitsPerStar > kMostDigitsWithoutStar) {
        ++stars;
        reduced /= ASTERISK;
    }
    // The least amount to get here, 1e97, reduces to about 0.001, so this floor keeps a
    // floating-point error from taking it below the three decimals kept.
    reduced = std::max(reduced, kLeastStarAmount);
    if (!fitsInFull(reduced, threshold))
        return shortNumber(amount);
    return addAsterisks(reduced > 1 ? comma_format(reduced, noRound) : numberToText(roundp(reduced, 3)), stars);
}

std::string abbreviateMagnitude(double amount, double threshold, bool noRound) {
    // Has to come before log10, which gives minus infinity for 0 and no finite digit count for
    // infinity or NaN.
    if (!std::isfinite(amount) || amount <= 1)
        return shortNumber(amount);
    const int digits = toInt(std::log10(amount)) + 1;
    if (digits > kMostDigitsWithoutStar)
        return starForm(amount, digits, threshold, noRound);
    return fitsInFull(amount, threshold) ? comma_format(amount, noRound) : shortNumber(amount);
}

std::string timerText(const Duration& time, std::string_view dayKey, bool abbreviateDays) {
    const std::string minutes = fmt::format("{:02}:{:02}", time.minutes, time.seconds);
    const std::string hours = fmt::format("{:02}:{}", time.hours, minutes);
    if (time.days <= 0)
        return time.hours > 0 ? hours : minutes;
    const std::string days = abbreviateDays ? abbreviateNum(time.days) : fmt::format("{:.0f}", time.days);
    return days + veldrane::localize(dayKey) + ' ' + hours;
}

} // namespace

std::string localize(double number) {
    return comma_format(number, true);
}

std::string abbreviateNum(double amount, std::optional<double> abbrvAbove, bool force, bool noRound) {
    const double threshold = abbrvAbove ? *abbrvAbove : Runtime::get<Abbreviation>().threshold;
    const double magnitude = std::abs(amount);
    return (amount < 0 ? "-" : "") +
           (force ? shortNumber(magnitude) : abbreviateMagnitude(magnitude, threshold, noRound));
}

bool shouldNotAbbrv(double amount, std::optional<double> abbrvAbove) {
    return !abbrvAbove || amount <= *abbrvAbove;
}

bool hasPrecisionLoss(double num) {
    return std::abs(num) >= PRECISION_LIMIT;
}

std::string addAsterisks(std::string text, int count) {
    for (int shown = 0; shown < std::min(count, kMostStarsShown); ++shown)
        text += "⭐";
    return text;
}

void ConfigureAbbriviateThreshold(double value) {
    Runtime::get<Abbreviation>().threshold = value;
}

std::string formatTimer(double remaining, bool commaFormatDays) {
    // Rounding up makes a countdown show "00:01" with 0.2 seconds left and reach "00:00" only at
    // zero. It also carries into larger units: 86399.5 becomes 86400, which is one day.
    const double whole = std::ceil(remaining);
    const Duration time = Duration::split(whole);
    if (whole >= PRECISION_LIMIT)
        return veldrane::localize("build_treasury_time_in_days", {{"days", shortNumber(time.days)}});
    return timerText(time, "formattime_d", commaFormatDays);
}

std::string timeSince(std::optional<double> timestamp, std::optional<double> currentTime) {
    if (!timestamp)
        return veldrane::localize("blank_string");
    // A timestamp in the future gives a negative difference, which matches the first row and so
    // reads as one second ago.
    const double elapsed = (currentTime ? *currentTime : platform::Clock::GetInstance().getWallTime()) - *timestamp;
    for (const ElapsedPhrase& phrase : kElapsedPhrases) {
        if (elapsed > phrase.upTo)
            continue;
        if (phrase.unit == 0)
            return veldrane::localize(phrase.key);
        return veldrane::localize(phrase.key, {{"time", std::round(elapsed / phrase.unit)}});
    }
    return veldrane::localize("time_max");
}

std::string localizeTimeFormatDHMS(double day, int hour, int min, int sec, bool commas) {
    if (day <= 0 && hour <= 0 && min <= 0 && sec == 0)
        return "0";
    // Only the sign of `sec` marks the time as negative: 0, 0, 0, -5 gives "00:05" inside the
    // negative_time_value text. Nothing is carried between the parts, so 75 seconds stay 75.
    const std::string text = timerText({day, hour, std::max(min, 0), std::abs(sec)}, "timer_day", commas);
    return sec < 0 ? veldrane::localize("negative_time_value", {{"value", text}}) : text;
}

std::string FormatPercentage(double value) {
    return FormatPercentage(numberToText(value));
}

std::string FormatPercentage(std::string_view value) {
    return veldrane::localize("percent_format", {{"percent", value}});
}

} // namespace veldrane::NumberFormatter

namespace veldrane::NumberUtils {

std::string FormatNumberByUnit(std::string_view unit, double value) {
    // Scales the fraction, so 0.125 becomes 12.5, and passes the grouped text to the string
    // overload, which adds only the percent wording.
    if (unit == "percent")
        return NumberFormatter::FormatPercentage(comma_format(value * 100, true));
    if (unit == "time")
        return NumberFormatter::formatTimer(value);
    return comma_format(value);
}

} // namespace veldrane::NumberUtils
