#pragma once

#include "base/Value.h"

namespace veldrane::rml {
class Element;
}

/// Picks the text of "key_suffix" where there is one, and else that of the key.
namespace veldrane::CustomText {

struct TextData {
    std::string text;
    std::string key;
};

TextData GetCustomTextData(std::string_view key, std::string_view suffix, const Value& params = {});

inline std::string GetCustomText(std::string_view key, std::string_view suffix, const Value& params = {}) {
    return GetCustomTextData(key, suffix, params).text;
}
inline std::string GetCustomTextKey(std::string_view key, std::string_view suffix, const Value& params = {}) {
    return GetCustomTextData(key, suffix, params).key;
}

/// Sets the text of the descendant with that id, which is also the key unless one is given.
void CustomizeText(const Ref<rml::Element>& parent, std::string_view id, std::string_view suffix,
                   std::string_view key = {}, const Value& params = {});

} // namespace veldrane::CustomText
