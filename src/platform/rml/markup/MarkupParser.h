#pragma once

#include "platform/rml/Element.h"

namespace veldrane::rml {

/// Markup as it was written, before translation and the expansion of components.
struct MarkupNode {
    /// In lower case; empty for text.
    std::string tag;
    std::string text;
    std::vector<Attribute> attributes;
    std::vector<MarkupNode> children;
    int line = 0;

    bool isText() const { return tag.empty(); }
    /// "" when missing.
    std::string_view attribute(std::string_view name) const;
    /// The text that stands directly in the element.
    std::string ownText() const;
};
using MarkupNodes = std::vector<MarkupNode>;

/// Reads any number of elements and texts. Logs the file and line of what is malformed or nested too deeply.
std::optional<MarkupNodes> parseMarkup(std::string_view text, std::string_view file);

} // namespace veldrane::rml
