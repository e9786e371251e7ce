#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace veldrane {

class Value;

/// The one way from a double to an integer: truncates, saturates at the limits, and reads NaN as 0.
int toInt(double number);
std::int64_t toInt64(double number);

/// A finite decimal or `0x` number that fills the whole text, white space aside.
std::optional<double> parseNumber(std::string_view text);
/// The one text form of a number, whatever the locale: an integer up to 2^53 in full (-0 as "0"), any other number
/// in 14 significant digits ("0.1", "1e+300"), and "nan", "inf" or "-inf".
std::string numberToText(double number);

/// A number or numeric text as a number; anything else is 0.
double safenumber(const Value& value);

/// The separators of comma_format(). The Runtime holds one, which localisation may change.
struct NumberSeparators {
    std::string group = ",";
    std::string decimal = ".";
};

/// "1,234,567". Rounds to a whole number unless the fraction is kept.
std::string comma_format(double number, bool keepFraction = false);

/// Three digits and magnitude letters: "999", "1.5K", "12.3M", "4B", "10KT". Each T is a further factor of 10^12.
/// Digits are cut off rather than rounded, so that it never overstates.
std::string shortNumber(double number);

/// Rounds to that many decimal places, halves away from zero.
double roundp(double number, int places);

/// Unlike std::clamp this is defined for an empty range, where the minimum wins.
template <class T> constexpr T clamp(T value, std::type_identity_t<T> minimum, std::type_identity_t<T> maximum) {
    const T capped = value > maximum ? maximum : value;
    return capped < minimum ? minimum : capped;
}

} // namespace veldrane
