/*
 * Turns markup into `XmlElement` trees and back. Reading lets pugixml build a document, which
 * `convert` copies node by node while it strips element prefixes and resolves them to namespaces.
 * Writing goes the other way without prefixes: `write` declares a default namespace wherever it
 * changes from parent to child.
 */
#include "platform/net/Xml.h"

#include <pugixml.hpp>

#include <algorithm>

namespace veldrane::platform {
namespace {

std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

/// The namespace that a prefix (or none) stands for on this node, looked up through its ancestors.
std::string namespaceOf(const pugi::xml_node& node, std::string_view prefix, const std::string& inherited) {
    const std::string key = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    // The nearest declaration wins, as the search starts at the node itself and moves outwards.
    for (pugi::xml_node at = node; at; at = at.parent()) {
        if (const auto declared = at.attribute(key.c_str()))
            return declared.value();
    }
    // A prefix that is declared nowhere gives an empty namespace.
    return prefix.empty() ? inherited : std::string();
}

// Copies a node and everything below it. Texts are joined without their place among the children:
// `<a>x<b/>y</a>` gives the text "xy" and one child.
XmlElement convert(const pugi::xml_node& node, const std::string& inherited) {
    const std::string_view fullName = node.name();
    const std::size_t colon = fullName.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : fullName.substr(0, colon);
    XmlElement element{.name = std::string(localName(fullName)), .ns = namespaceOf(node, prefix, inherited)};
    for (const auto& attribute : node.attributes()) {
        const std::string_view key = attribute.name();
        // Declarations are left out because `ns` already holds their effect and `write` makes them
        // anew. Other attributes keep their prefix, so "xml:lang" is looked up by that full name.
        if (key != "xmlns" && !key.starts_with("xmlns:"))
            element.attributes.emplace_back(key, attribute.value());
    }
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_element)
            element.children.push_back(convert(child, element.ns));
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            element.text += child.value();
    }
    return element;
}

// Works character by character, so the "&" of an entity just written is not escaped again. Quotes
// matter only inside attribute values and stay as they are in text.
void escape(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\'': out += attribute ? "&apos;" : "'"; break;
        default: out += c;
        }
    }
}

void write(std::string& out, const XmlElement& element, std::string_view parentNamespace) {
    out += '<';
    out += element.name;
    // A child in its parent's namespace needs no declaration. One with an empty namespace under a
    // parent that has one gets `xmlns=""`, which keeps it from inheriting.
    if (element.ns != parentNamespace) {
        out += " xmlns=\"";
        escape(out, element.ns, true);
        out += '"';
    }
    for (const auto& [key, value] : element.attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        escape(out, value, true);
        out += '"';
    }
    if (element.text.empty() && element.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    escape(out, element.text, false);
    for (const auto& child : element.children)
        write(out, child, element.ns);
    out += "</";
    out += element.name;
    out += '>';
}

} // namespace

std::string XmlElement::attribute(std::string_view key) const {
    const auto found = std::ranges::find(attributes, key, &std::pair<std::string, std::string>::first);
    return found == attributes.end() ? std::string() : found->second;
}

// The pointer leads into `children`, so it holds only until that vector changes.
const XmlElement* XmlElement::child(std::string_view childName, std::string_view childNamespace) const {
    for (const auto& element : children) {
        if (element.name == childName && (childNamespace.empty() || element.ns == childNamespace))
            return &element;
    }
    return nullptr;
}

std::string XmlElement::childText(std::string_view childName, std::string_view childNamespace) const {
    const XmlElement* found = child(childName, childNamespace);
    return found ? found->text : std::string();
}

// Replaces the value in place when the key exists, so keys set this way stay unique and keep their
// order.
XmlElement& XmlElement::set(std::string key, std::string value) {
    for (auto& [existing, current] : attributes) {
        if (existing == key) {
            current = std::move(value);
            return *this;
        }
    }
    attributes.emplace_back(std::move(key), std::move(value));
    return *this;
}

// The vector may move its elements when it grows, which invalidates pointers got from `child`.
XmlElement& XmlElement::add(XmlElement element) {
    children.push_back(std::move(element));
    return *this;
}

XmlElement& XmlElement::setText(std::string content) {
    text = std::move(content);
    return *this;
}

std::string XmlElement::toString() const {
    std::string out;
    // The root has no parent, so its namespace is declared unless it is empty.
    write(out, *this, {});
    return out;
}

XmlElement xmlElement(std::string name, std::string ns) {
    return {.name = std::move(name), .ns = std::move(ns)};
}

// Whitespace between elements is dropped, but kept where it is all that an element holds: `<a>
// </a>` has the text " ".
std::optional<XmlElement> parseXml(std::string_view text) {
    pugi::xml_document document;
    // No entity or DOCTYPE is expanded: pugixml knows only the five built-in entities and character references.
    const auto result = document.load_buffer(text.data(), text.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    const pugi::xml_node root = document.document_element();
    if (!result || !root)
        return std::nullopt;
    // The result owns copies of all its strings, so it outlives the document.
    return convert(root, {});
}

} // namespace veldrane::platform
