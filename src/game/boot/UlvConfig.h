#pragma once

/// Gives the components that the product line's games share this game's rules: the popup manager, the rate-us
/// prompt, number formatting and the Back button.
namespace veldrane::UlvConfig {

/// Once, at game entry, after the sheets have loaded.
void SetupConfig();
/// Abbreviates amounts above the sheets' "ABBREVIATION_LEVEL"; without a number there, every amount stays in full.
void ConfigureAbbreviation();
/// What the rate-us prompt's button does.
void RateMe();

} // namespace veldrane::UlvConfig
