#pragma once

#include "base/NotBuilt.h"
#include "platform/rml/Document.h"

namespace veldrane::TutorialHighlighter {

struct SearchResult {
    Ref<rml::Element> element;
    Ref<rml::Document> document;
};

/// The first visible element of the open documents with that id, or at that path of ids, scrolled into view.
std::optional<SearchResult> SearchAllLocations(std::string_view name);

/// Puts the current step's arrow on a rectangle of the screen.
inline void SetupArrow(const RectF& /*rectangle*/) {
    NOT_BUILT("TutorialHighlighter::SetupArrow");
}

} // namespace veldrane::TutorialHighlighter
