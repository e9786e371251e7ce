#pragma once

#include "platform/rml/layout/BoxModel.h"

namespace veldrane::rml::layout {

/// The least part of inline content. A line ends only before a piece that allows it, or after a `Break`.
struct Piece {
    enum class Kind { Word, Space, Break, Open, Close, Atomic, Float, Absolute };

    Kind kind;
    /// For text, the element that it stands in.
    Element* element;
    std::string_view text;
    /// Left at 0 for boxes, which the caller sizes.
    double width = 0;
    bool mayStartLine = false;

    bool isContent() const { return kind == Kind::Word || kind == Kind::Atomic || kind == Kind::Break; }
    /// The end of an inline element that has margins, borders or padding there makes a line, even with nothing inside.
    bool makesLine() const { return isContent() || ((kind == Kind::Open || kind == Kind::Close) && width != 0); }
};

/// Flattens inline content and collapses its white space. `width` is that of the lines, where it is known.
std::vector<Piece> cutIntoPieces(Element& container, Nodes nodes, std::optional<double> width);

} // namespace veldrane::rml::layout
