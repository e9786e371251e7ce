/*
 * Turns text into escaped markup and joins pieces of markup. A Markup crosses a Value inside a
 * private boxed object, and the type of that box is what later tells it from plain text:
 * fromValue() unwraps a box and escapes anything else. fill() escapes nothing itself, since its
 * arguments are Markup already.
 */
#include "base/Markup.h"

#include "base/Errors.h"
#include "base/ShownText.h"

namespace veldrane {

namespace {

struct BoxedMarkup final : Object {
    explicit BoxedMarkup(Markup content) : markup(std::move(content)) {}

    Markup markup;
};

} // namespace

Markup Markup::escape(std::string_view text) {
    Markup result;
    for (const char c : text) {
        switch (c) {
        case '&': result._source += "&amp;"; break;
        case '<': result._source += "&lt;"; break;
        case '>': result._source += "&gt;"; break;
        case '"': result._source += "&quot;"; break;
        case '\'': result._source += "&#39;"; break;
        default: result._source += c;
        }
    }
    return result;
}

Markup Markup::trusted(std::string source) {
    Markup result;
    result._source = std::move(source);
    return result;
}

Markup& Markup::operator+=(const Markup& other) {
    _source += other._source;
    return *this;
}

Value Markup::toValue() const {
    return make<BoxedMarkup>(*this);
}

Markup Markup::fromValue(const Value& value) {
    if (const Ref<BoxedMarkup> boxed = value.as<BoxedMarkup>())
        return boxed->markup;
    return escape(shownText(value));
}

bool Markup::isMarkup(const Value& value) {
    return static_cast<bool>(value.as<BoxedMarkup>());
}

Markup MarkupPattern::fill(std::span<const Markup> arguments) const {
    std::string result;
    std::string_view rest = _pattern;
    for (const Markup& argument : arguments) {
        // The search runs on the remaining pattern, never on inserted text, so an argument that
        // contains "{}" opens no new place.
        const std::size_t place = rest.find("{}");
        if (place == std::string_view::npos)
            throw ScriptError("more arguments than places in markup " + std::string(_pattern));
        result.append(rest.substr(0, place)).append(argument.str());
        rest.remove_prefix(place + 2);
    }
    // Places left without an argument stay in the result as "{}".
    return Markup::trusted(std::move(result.append(rest)));
}

} // namespace veldrane
