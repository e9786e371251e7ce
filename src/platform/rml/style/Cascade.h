#pragma once

#include "platform/gfx/Typeface.h"
#include "platform/rml/ElementState.h"

/// Keeps computed styles in step with rules, classes and properties, doing only the work that a change calls for.
namespace veldrane::rml::cascade {

void invalidate(Element& element, StyleDirt dirt);
/// The element has gained or lost a class or id of that name, or for ":" a pseudo-class.
void invalidateForName(Element& element, std::string_view name);
void setPseudoClass(Element& element, PseudoClass pseudoClass, bool on);

/// Brings the whole tree that holds the element up to date, be it a document or a detached fragment.
void update(Element& element);

/// The declaration that wins on the element itself, or null. Its style must be up to date.
const Declaration* findLocal(const Element& element, std::string_view name);
/// The same with inheritance.
const Declaration* find(const Element& element, std::string_view name);

gfx::Typeface fontOf(const ComputedStyle& style);
double lineHeightOf(const ComputedStyle& style, const gfx::Typeface& font);

} // namespace veldrane::rml::cascade
