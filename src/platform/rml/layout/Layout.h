#pragma once

#include "platform/rml/ElementState.h"

/// Places boxes. A box whose content and constraints have not changed keeps its last layout.
namespace veldrane::rml::layout {

/// The element's children or text have changed.
void invalidateContent(Element& element);
/// Its own size or place may have changed.
void invalidateBox(Element& element);

/// Styles must be up to date.
void update(Document& document);

/// "display: none" takes an element out of layout, unless it is absolute: lists measure their cells while hidden.
bool takesPart(const Element& element);
/// Whether the element places the absolute elements below it.
bool isContainingBlock(const Element& element);
RectF paddingBox(const Element& element);

} // namespace veldrane::rml::layout
