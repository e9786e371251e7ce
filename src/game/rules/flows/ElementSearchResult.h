#pragma once

#include "platform/rml/Document.h"

namespace veldrane {

/// An element that a search of the open documents found, with the document that holds it.
struct ElementSearchResult {
    Ref<rml::Element> element;
    Ref<rml::Document> document;
};

} // namespace veldrane
