/*
 * Builds unchanging sheets from shared rule sets, so combining sheets copies pointers and parses
 * nothing again.
 */
#include "platform/rml/StyleSheet.h"

#include "platform/rml/style/StyleParser.h"

#include <algorithm>

namespace veldrane::rml {

Ref<const StyleSheet> StyleSheet::FromText(std::string_view text, std::string_view fileName, int firstLine) {
    return make<StyleSheet>(Parts{std::make_shared<const RuleSet>(parseRules(text, {fileName, firstLine}))});
}

Ref<const StyleSheet> StyleSheet::CombineStyleSheet(const StyleSheet& later) const {
    Parts parts = _parts;
    for (const auto& part : later._parts) {
        // A part that is already there moves to the end: A, B combined with A gives B, A.
        std::erase(parts, part);
        parts.push_back(part);
    }
    return make<StyleSheet>(std::move(parts));
}

bool StyleSheet::Includes(const StyleSheet& other) const {
    // Parts are compared by identity, not by their text.
    return std::ranges::all_of(other._parts, [&](const auto& part) { return std::ranges::count(_parts, part) > 0; });
}

} // namespace veldrane::rml
