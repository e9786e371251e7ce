/*
 * Cuts text into words, quantities and calls. `findOutside` does the scanning, `split` repeats it,
 * and `call` uses `split` for its arguments. The views returned point into the caller's text,
 * which must outlive them.
 */
#include "platform/rml/style/Tokens.h"

#include "base/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veldrane::rml::tokens {

size_t findOutside(std::string_view text, std::string_view stops, size_t from) {
    int depth = 0;
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // A line break also ends a quote, so an unclosed one does not swallow the following
            // lines.
            if (c == quote || c == '\n')
                quote = 0;
        } else if (depth == 0 && stops.find(c) != std::string_view::npos) {
            return i;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == '}') && depth > 0) {
            // A closing bracket without an opening one is ignored; a negative depth would hide
            // later stops.
            --depth;
        }
    }
    return text.size();
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = findOutside(text, separators, begin);
        if (const auto part = strings::trim(text.substr(begin, end - begin)); !part.empty())
            parts.push_back(part);
        begin = end + 1;
    }
    return parts;
}

std::string_view unquoted(std::string_view text) {
    const bool quoted = text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0];
    return quoted ? text.substr(1, text.size() - 2) : text;
}

std::optional<Quantity> quantity(std::string_view text) {
    // Large enough for a time stamp, small enough that arithmetic on it stays finite.
    constexpr double kLimit = 1e15;

    if (text.starts_with('+'))
        text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // This also refuses "inf" and "nan", which `from_chars` accepts.
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;
    // The unit is the unread rest: "1.5em" gives 1.5 and "em", as an "e" without digits is no
    // exponent.
    return Quantity{std::clamp(number, -kLimit, kLimit), text.substr(static_cast<size_t>(end - text.data()))};
}

std::optional<Call> call(std::string_view text) {
    const size_t open = text.find('(');
    if (open == std::string_view::npos || !text.ends_with(')'))
        return std::nullopt;
    // Nested calls stay whole: `f(g(1, 2), 3)` has the arguments `g(1, 2)` and `3`.
    return Call{strings::lower(text.substr(0, open)), split(text.substr(open + 1, text.size() - open - 2), ",")};
}

} // namespace veldrane::rml::tokens
