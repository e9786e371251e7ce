#pragma once

#include "framework/ui/documents/expressions/BindingExpression.h"

namespace veldrane {

/// The text of an attribute with expressions between double braces.
class Pattern {
public:
    explicit Pattern(std::string text);

    static bool HasSegment(std::string_view text);

    /// A false or absent value gives no text, nor does a malformed expression, which is logged.
    std::string fill(const Scope& scope) const;
    std::vector<Ref<BindingExpression>> expressions() const;

private:
    /// Positions in the text, braces included.
    struct Span {
        std::size_t begin, end;
    };

    struct Segment {
        Span span;
        Ref<BindingExpression> expression;
    };

    static std::optional<Span> FindSegment(std::string_view text, std::size_t from);
    std::string_view sourceOf(Span span) const;

    std::string _text;
    std::vector<Segment> _segments;
};

} // namespace veldrane
