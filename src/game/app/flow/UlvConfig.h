#pragma once

/// Gives the components that the product line's games share this game's rules: the popup manager, the rate-us
/// prompt, number formatting and the Back button.
namespace veldrane::UlvConfig {

/// Once, at game entry, after the sheets have loaded.
void SetupConfig();
/// What the rate-us prompt's button does.
void RateMe();

} // namespace veldrane::UlvConfig
