#pragma once

#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/expressions/Scope.h"

namespace veldrane {

/// What all markup of a document sees: `lt`, `gt`, `le`, `ge` and `eq`; then the document's scope; then `document`,
/// `data` and `closeDocument`; then the global functions.
Ref<Scope> baseScope(UIDocument& document);

/// What downloaded markup sees: `closeDocument` and the global functions that are registered for downloads.
Ref<Scope> restrictedScope(UIDocument& document);

/// `elem` and `event`, for the actions that an event runs.
Ref<Scope> eventScope(const Ref<rml::Element>& element, rml::Event& event, Ref<Scope> parent);

} // namespace veldrane
