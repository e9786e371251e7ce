/*
 * Splits attribute text into literal parts and brace expressions once, so that each fill only
 * evaluates and joins. Segments hold positions and not views, which lets a pattern be moved
 * together with its text. An expression that fails to parse stays as a null, so the fault is
 * logged at each fill.
 */
#include "framework/ui/documents/binding/Pattern.h"

#include "base/Log.h"
#include "base/ShownText.h"

namespace veldrane {

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";

} // namespace

Pattern::Pattern(std::string text) : _text(std::move(text)) {
    for (auto span = FindSegment(_text, 0); span; span = FindSegment(_text, span->end))
        _segments.push_back({*span, BindingExpression::Parse(sourceOf(*span))});
}

bool Pattern::HasSegment(std::string_view text) {
    return FindSegment(text, 0).has_value();
}

std::string Pattern::fill(const Scope& scope) const {
    std::string filled;
    std::size_t position = 0;
    for (const auto& [span, expression] : _segments) {
        filled.append(_text, position, span.begin - position);
        // Advanced before the expression is checked, so a malformed segment is left out and the
        // text after it still follows.
        position = span.end;
        if (!expression)
            log::error("Not a valid binding: %s in %s", sourceOf(span), _text);
        else if (const Value value = expression->evaluate(scope))
            filled += shownText(value);
    }
    return filled.append(_text, position);
}

std::vector<Ref<BindingExpression>> Pattern::expressions() const {
    std::vector<Ref<BindingExpression>> valid;
    for (const Segment& segment : _segments) {
        if (segment.expression)
            valid.push_back(segment.expression);
    }
    return valid;
}

std::optional<Pattern::Span> Pattern::FindSegment(std::string_view text, std::size_t from) {
    for (std::size_t open = text.find(kOpen, from); open != text.npos; open = text.find(kOpen, open + 1)) {
        const std::size_t inside = open + kOpen.size();
        // The source must be non-empty and free of braces and carets. In "{{{a}}" the try at 0
        // meets a brace at once, and the try at 1 gives the span 1 to 6, leaving the first brace
        // as text.
        const std::size_t stop = text.find_first_of("{}^", inside);
        if (stop != text.npos && stop > inside && text.substr(stop).starts_with(kClose))
            return Span{open, stop + kClose.size()};
    }
    return std::nullopt;
}

std::string_view Pattern::sourceOf(Span span) const {
    // For "{{a}}" the span is 0 to 5, so one character is taken from position 2.
    return std::string_view(_text).substr(span.begin + kOpen.size(),
                                          span.end - span.begin - kOpen.size() - kClose.size());
}

} // namespace veldrane
