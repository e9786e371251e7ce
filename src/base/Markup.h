#pragma once

#include "base/Printf.h"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace veldrane {

/// Document markup, as opposed to text. Text gets into it only by being escaped.
class Markup {
public:
    Markup() = default;

    static Markup escape(std::string_view text);
    /// Takes a text as markup unchanged. Only for what ships with the client: never for server or player text.
    static Markup trusted(std::string source);

    const std::string& str() const [[clang::lifetimebound]] { return _source; }
    bool empty() const { return _source.empty(); }

    Markup& operator+=(const Markup& other);
    friend Markup operator+(Markup first, const Markup& second) { return first += second; }
    bool operator==(const Markup&) const = default;

    /// Markup carried through a Value, such as a view-model property, stays markup.
    Value toValue() const;
    /// The markup that toValue() wrapped; any other value is escaped as shownText() shows it.
    static Markup fromValue(const Value& value);
    static bool isMarkup(const Value& value);

private:
    std::string _source;
};

/// The pattern of markup(), which has to be known at compile time.
class MarkupPattern {
public:
    consteval MarkupPattern(const char* pattern) : _pattern(pattern) {}
    consteval MarkupPattern(std::string_view pattern) : _pattern(pattern) {}

    Markup fill(std::span<const Markup> arguments) const;

private:
    std::string_view _pattern;
};

/// `markup("<val class='{}'>{}</val>", style, name)`: each `{}` takes the next argument, escaped unless it is Markup.
template <class... Params> Markup markup(MarkupPattern pattern, const Params&... params) {
    [[maybe_unused]] const auto convert = []<class T>(const T& argument) {
        if constexpr (std::is_same_v<T, Markup>)
            return argument;
        else
            return Markup::fromValue(formatArgument(argument));
    };
    const Markup arguments[] = {convert(params)..., Markup()};
    return pattern.fill(std::span(arguments, sizeof...(Params)));
}

} // namespace veldrane
