#pragma once

#include "base/Markup.h"
#include "base/Value.h"

/// How the chest pages list what a chest holds.
namespace veldrane::ChestContents {

/// One line per item or currency of a contents list (a list of maps from uid to amount), in order.
Markup Lines(const Value& contents);
/// The same for a map from uid to amount.
Markup LinesOfTotals(const Value& totals);
/// The localised name of an item or currency; the uid when there is neither.
std::string NameOf(std::string_view uid);

} // namespace veldrane::ChestContents
