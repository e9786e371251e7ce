#pragma once

#include "platform/rml/Element.h"

#include <string_view>

/// Element steps that the sale layouts share: every element is found by id within the document or cell given, and one
/// that is not there is skipped.
namespace veldrane::FormatterElements {

inline Ref<rml::Element> byId(const Ref<rml::Element>& root, std::string_view id) {
    return root ? root->GetElementById(id) : nullptr;
}

inline void setText(const Ref<rml::Element>& root, std::string_view id, std::string_view text) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetInnerText(text);
}

inline void setHidden(const Ref<rml::Element>& root, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetClass("hide", hidden);
}

inline void setClass(const Ref<rml::Element>& root, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetClass(name, on);
}

inline void setSource(const Ref<rml::Element>& root, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> element = byId(root, id))
        element->SetAttribute("src", source);
}

} // namespace veldrane::FormatterElements
