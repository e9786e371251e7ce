#pragma once

namespace veldrane::CurrencyRequirementRows {

/// Adds how the rows of resources and currencies look: they open the store for what is sold.
void Register();

} // namespace veldrane::CurrencyRequirementRows
