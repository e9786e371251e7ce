#pragma once

namespace veldrane::BootAccountSwitchHooks {

/// Plugs the city, its scene and the start-up into the account switch and the city portal.
void Install();

} // namespace veldrane::BootAccountSwitchHooks
