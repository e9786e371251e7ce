/*
 * Parses markup with pugixml and copies the result into a tree of MarkupNode values. A Reader
 * serves one read: it loads the text, then converts the nodes depth first, in document order. That
 * order matters, because line numbers come from one running count of line feeds. Failure at any
 * depth discards the whole tree.
 */
#include "platform/rml/markup/MarkupParser.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "platform/rml/ElementState.h"

#include <pugixml.hpp>

namespace veldrane::rml {

namespace {

class Reader {
public:
    // XML has no `&nbsp;`, so it becomes a numeric reference. The replacement holds no line feed,
    // so line numbers still match the source.
    Reader(std::string_view text, std::string_view file)
        : _text(strings::replaceAll(text, "&nbsp;", "&#160;")), _file(file) {}

    std::optional<MarkupNodes> read() {
        // Fragment mode admits several roots and bare text. Blank texts are kept because a blank
        // between two inline elements shows as a space.
        constexpr unsigned kOptions = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata;
        pugi::xml_document document;
        const auto result = document.load_buffer(_text.data(), _text.size(), kOptions, pugi::encoding_utf8);
        if (!result) {
            log::error("%s:%s: malformed markup: %s", _file, lineAt(result.offset), result.description());
            return std::nullopt;
        }
        MarkupNodes nodes;
        return convert(document, nodes, 0) ? std::optional(std::move(nodes)) : std::nullopt;
    }

private:
    bool convert(const pugi::xml_node& parent, MarkupNodes& nodes, int depth) {
        nodes.reserve(static_cast<std::size_t>(std::distance(parent.begin(), parent.end())));
        for (const pugi::xml_node& source : parent.children()) {
            MarkupNode& node = nodes.emplace_back();
            node.line = lineAt(source.offset_debug());
            // Text and CDATA end up here; pugixml drops comments by default.
            if (source.type() != pugi::node_element) {
                node.text = source.value();
                continue;
            }
            // Limits the recursion. Text at this depth is still accepted, since it leads no
            // deeper.
            if (depth >= kMaxDepth) {
                log::error("%s:%s: markup is nested too deeply", _file, node.line);
                return false;
            }
            node.tag = strings::lower(source.name());
            node.attributes.reserve(
                static_cast<std::size_t>(std::distance(source.attributes_begin(), source.attributes_end())));
            for (const pugi::xml_attribute& attribute : source.attributes())
                node.attributes.push_back({attribute.name(), attribute.value()});
            if (!convert(source, node.children, depth + 1))
                return false;
        }
        return true;
    }

    /// Offsets must be asked for in ascending order.
    int lineAt(std::ptrdiff_t offset) {
        // The count resumes where the last call stopped, so a whole file is scanned once. A
        // smaller offset than before gives the current line.
        for (; _counted < std::min(offset, std::ssize(_text)); ++_counted)
            _line += _text[static_cast<std::size_t>(_counted)] == '\n' ? 1 : 0;
        return _line;
    }

    std::string _text;
    std::string_view _file;
    std::ptrdiff_t _counted = 0;
    int _line = 1;
};

} // namespace

std::string_view MarkupNode::attribute(std::string_view name) const {
    const auto found = std::ranges::find(attributes, name, &Attribute::name);
    return found == attributes.end() ? std::string_view() : found->value;
}

std::string MarkupNode::ownText() const {
    std::string result;
    // Child elements have an empty text of their own, so they add nothing.
    for (const MarkupNode& child : children)
        result += child.text;
    return result;
}

std::optional<MarkupNodes> parseMarkup(std::string_view text, std::string_view file) {
    return Reader(text, file).read();
}

} // namespace veldrane::rml
