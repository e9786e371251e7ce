#pragma once

namespace veldrane::CurrencyRequirementChecks {

/// Adds the checks of currencies, both owned and rechargeable, and what the player owns of each.
void Register();

} // namespace veldrane::CurrencyRequirementChecks
