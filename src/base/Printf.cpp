/*
 * Formats printf-style text in one pass over the format. formatValues() copies the plain stretches
 * and cuts out each specifier, and convert() renders it with the next value. A numeric conversion
 * reaches fmt::sprintf only if the value has a number, so a mismatch yields the value's plain
 * text.
 */
#include "base/Printf.h"

#include "base/Numbers.h"
#include "base/Strings.h"

#include <fmt/printf.h>

namespace veldrane {

namespace {

/// Flags, width and precision longer than this would let a format from outside ask for any amount of memory.
constexpr std::size_t kMaxModifiers = 5;

std::string convert(const std::string& modifiers, char conversion, const Value& value) {
    const bool isNumber = value.optionalNumber().has_value();
    try {
        if (isNumber && strings::contains("diuxXo", {&conversion, 1}))
            return fmt::sprintf("%" + modifiers + "ll" + conversion, static_cast<long long>(value.integer64()));
        if (isNumber && strings::contains("fFgGeE", {&conversion, 1}))
            return fmt::sprintf("%" + modifiers + conversion, value.number());
        if (isNumber && conversion == 'h')
            return shortNumber(value.number());
        if (conversion == 'q')
            return '"' + value.toString() + '"';
        if (conversion == 's' && !modifiers.empty())
            return fmt::sprintf("%" + modifiers + "s", value.toString());
    } catch (const fmt::format_error&) {
        // Modifiers that make no sense are left out.
    }
    return value.toString();
}

} // namespace

std::string formatValues(std::string_view format, Arguments arguments) {
    std::string result;
    std::size_t used = 0;
    for (std::size_t start = format.find('%'); start != std::string_view::npos; start = format.find('%')) {
        result += format.substr(0, start);
        format.remove_prefix(start + 1);
        const std::size_t end = format.find_first_not_of("-+#.0123456789");
        // A format that ends inside a specifier gives npos, which also exceeds the limit, so
        // substr() and format[end] are not reached with it.
        if (end > kMaxModifiers || !strings::contains("sqhdiuxXofFgGeE", format.substr(end, 1))) {
            result += '%';
            // "%%" loses its second sign here. Otherwise only the percent sign is consumed, and
            // "%5y" comes out as it stands without using up an argument.
            format.remove_prefix(format.starts_with('%') ? 1 : 0);
            continue;
        }
        result += convert(std::string(format.substr(0, end)), format[end], arguments[used++]);
        format.remove_prefix(end + 1);
    }
    return result += format;
}

} // namespace veldrane
