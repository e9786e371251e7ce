#pragma once

#include "platform/rml/Document.h"

namespace veldrane {

/// An element that a search found, and where.
struct UINavSearch {
    Ref<rml::Element> element;
    Ref<rml::Document> document;
    /// The highlight target that the tutorial is working on.
    Value target = {};
};

} // namespace veldrane
