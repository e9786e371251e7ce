#pragma once

namespace veldrane::HeroRequirementRows {

/// Adds how the row of a hero's level looks: it offers the store's experience items.
void Register();

} // namespace veldrane::HeroRequirementRows
