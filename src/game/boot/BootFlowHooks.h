#pragma once

namespace veldrane::BootFlowHooks {

/// Plugs the city, its scene and the tutorial's search for elements into the guided flows.
void Install();

} // namespace veldrane::BootFlowHooks
