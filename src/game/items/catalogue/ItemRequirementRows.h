#pragma once

namespace veldrane::ItemRequirementRows {

/// Adds how the row of an item looks: it opens the item's popup.
void Register();

} // namespace veldrane::ItemRequirementRows
