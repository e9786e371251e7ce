#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Fills or releases the cell of the item at `index`, which counts from 1.
using CellCallback = std::function<void(rml::Element& cell, const Value& data, int index)>;

/// The items of `LazyView` and `ScrollView`. Each is a table, to which its owner may add fields.
namespace ListItem {

/// A cell of fixed markup.
Value Rml(const Markup& rml);
/// A cell of a template, whose id is a name or a number. The template's callbacks get `data`.
Value Of(const Value& templateId, const Value& data = {});

/// A number is written as text, which is how templates are keyed.
std::optional<std::string> templateId(const Value& item);
std::optional<Markup> rml(const Value& item);
Value data(const Value& item);

} // namespace ListItem

} // namespace veldrane
