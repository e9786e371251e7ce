/*
 * Looks up a text under a key with a suffix and falls back to the plain key, either returning the
 * result or writing it into a child element.
 */
#include "framework/ui/widgets/text/CustomText.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "platform/rml/Element.h"

namespace veldrane::CustomText {

TextData GetCustomTextData(std::string_view key, std::string_view suffix, const Value& params) {
    if (!suffix.empty()) {
        std::string customKey = formatText("%s_%s", key, suffix);
        // A lookup that returns the key unchanged means there is no such text. For key "title" and
        // suffix "winter", "title_winter" is tried before "title". The key returned is the one
        // that was used.
        if (std::string text = localize(customKey, params); text != customKey)
            return {std::move(text), std::move(customKey)};
    }
    return {localize(key, params), std::string(key)};
}

void CustomizeText(const Ref<rml::Element>& parent, std::string_view id, std::string_view suffix, std::string_view key,
                   const Value& params) {
    // A missing parent or child is logged and otherwise ignored.
    if (!parent)
        return log::error("Parent element is nil. Could not customize element: [%s]", id);
    const Ref<rml::Element> element = parent->GetElementById(id);
    if (!element)
        return log::error("No such child element: [%s]", id);
    element->SetInnerText(GetCustomText(key.empty() ? id : key, suffix, params));
}

} // namespace veldrane::CustomText
