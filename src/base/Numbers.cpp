/*
 * Converts between doubles, integers and text, with fixed answers for NaN, infinity and overflow.
 * numberToText() is the base of the display formatters: comma_format() groups the digits of its
 * text, while shortNumber() first picks three digits from scientific notation. Separators come
 * from the current Runtime if it holds any, else from the defaults.
 */
#include "base/Numbers.h"

#include "base/Runtime.h"
#include "base/Strings.h"
#include "base/Value.h"

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace veldrane {

namespace {

template <class Integer> Integer saturate(double number) {
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(number))
        return 0;
    // The 64-bit maximum becomes 2^63 as a double, one more than the type holds, so equality has
    // to saturate too: casting an out-of-range double is undefined.
    if (number >= static_cast<double>(Limits::max()))
        return Limits::max();
    if (number <= static_cast<double>(Limits::min()))
        return Limits::min();
    return static_cast<Integer>(number);
}

} // namespace

int toInt(double number) {
    return saturate<int>(number);
}

std::int64_t toInt64(double number) {
    return saturate<std::int64_t>(number);
}

std::optional<double> parseNumber(std::string_view text) {
    text = strings::trim(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    if (hexadecimal)
        text.remove_prefix(2);
    // One sign is already gone, but from_chars takes a minus of its own, so "--5" and "0x-5" have
    // to be refused here.
    if (text.empty() || text.starts_with('-'))
        return std::nullopt;

    double number = 0;
    const char* end = text.data() + text.size();
    const auto result =
        std::from_chars(text.data(), end, number, hexadecimal ? std::chars_format::hex : std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(number))
        return std::nullopt;
    return negative ? -number : number;
}

std::string numberToText(double number) {
    // Ids of mail, tiles and users reach past 10^14, so every integer that a double holds exactly comes out whole.
    if (std::abs(number) <= 0x1p53 && number == std::trunc(number))
        return std::to_string(toInt64(number));
    return fmt::format("{:.14g}", number);
}

double safenumber(const Value& value) {
    return value.number();
}

std::string comma_format(double number, bool keepFraction) {
    if (!std::isfinite(number))
        return "0";
    const NumberSeparators* chosen = Runtime::find<NumberSeparators>();
    const NumberSeparators separators = chosen ? *chosen : NumberSeparators();

    const double magnitude = keepFraction ? std::abs(number) : std::round(std::abs(number));
    std::string digits = numberToText(magnitude);
    // Grouping needs plain digits. 1e16 comes as "1e+16" and is written out in full; a kept
    // 0.00001 comes as "1e-05" and turns into "0".
    if (digits.find('e') != std::string::npos)
        digits = fmt::format("{:.0f}", magnitude);
    const std::size_t point = std::min(digits.find('.'), digits.size());

    // The sign is decided after rounding, so -0.4 gives "0" and not "-0".
    std::string result = number < 0 && digits != "0" ? "-" : "";
    for (std::size_t i = 0; i < point; ++i) {
        // Counts the digits left before the point: in 1234567, six are left at index 1 and three
        // at index 4.
        if (i > 0 && (point - i) % 3 == 0)
            result += separators.group;
        result += digits[i];
    }
    if (point < digits.size())
        result += separators.decimal + digits.substr(point + 1);
    return result;
}

std::string shortNumber(double number) {
    if (std::isnan(number))
        return "0";
    // Zero and fractions leave here: an exponent of -3 would wrap to a huge unsigned count of
    // thousands below.
    if (std::abs(number) < 1)
        return numberToText(roundp(number, 3));

    // Reading the digits from text avoids the error that dividing by a large power of ten would bring.
    const double magnitude = std::min(std::abs(number), std::numeric_limits<double>::max());
    const std::string scientific = fmt::format("{:.14e}", magnitude);
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    // 12345 reads "1.23450000000000e+04": leading is 123, exponent 4 and thousands 1, so 123 / 10
    // gives "12.3K".
    const double leading = std::stod(scientific.substr(0, 1) + scientific.substr(2, 2));
    const auto thousands = static_cast<std::size_t>(exponent / 3);

    constexpr const char* kLetters[] = {"", "K", "M", "B"};
    return numberToText(std::copysign(leading, number) / std::pow(10, 2 - exponent % 3)) + kLetters[thousands % 4] +
           std::string(thousands / 4, 'T');
}

double roundp(double number, int places) {
    const double scale = std::pow(10, places);
    // If scaling overflows, the number comes back unchanged, as do NaN and infinity.
    return std::isfinite(number * scale) ? std::round(number * scale) / scale : number;
}

} // namespace veldrane
