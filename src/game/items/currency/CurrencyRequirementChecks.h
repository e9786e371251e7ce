#pragma once

namespace veldrane::CurrencyRequirementChecks {

/// Adds the checks of currencies, both owned and rechargeable.
void Register();

} // namespace veldrane::CurrencyRequirementChecks
