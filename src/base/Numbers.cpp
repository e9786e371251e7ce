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
    if (std::abs(number) < 1e14 && number == std::trunc(number))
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
    if (digits.find('e') != std::string::npos)
        digits = fmt::format("{:.0f}", magnitude);
    const std::size_t point = std::min(digits.find('.'), digits.size());

    std::string result = number < 0 && digits != "0" ? "-" : "";
    for (std::size_t i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0)
            result += separators.group;
        result += digits[i];
    }
    if (point < digits.size())
        result += separators.decimal + digits.substr(point + 1);
    return result;
}

} // namespace veldrane
