#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::platform {

/// One element of a small XML document, such as a chat stanza: its name without prefix, its namespace (declared on
/// it or inherited), its attributes, the text directly inside it and its child elements.
struct XmlElement {
    std::string name;
    std::string ns;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    /// Empty when the attribute is missing.
    std::string attribute(std::string_view key) const;
    /// The first child of that name, and of that namespace unless it is empty.
    const XmlElement* child(std::string_view childName, std::string_view childNamespace = {}) const;
    /// The text of that child; empty when there is none.
    std::string childText(std::string_view childName, std::string_view childNamespace = {}) const;

    XmlElement& set(std::string key, std::string value);
    XmlElement& add(XmlElement element);
    XmlElement& setText(std::string content);

    /// The element as markup, with `xmlns` written wherever its namespace differs from its parent's.
    std::string toString() const;
};

XmlElement xmlElement(std::string name, std::string ns = {});

/// One whole element, as a WebSocket chat sends each stanza; nothing when the text is not well-formed.
std::optional<XmlElement> parseXml(std::string_view text);

} // namespace veldrane::platform
