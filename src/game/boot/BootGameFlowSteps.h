#pragma once

namespace veldrane::BootGameFlowSteps {

/// Plugs the tutorial, the sales and the chests into the game flow.
void Install();

} // namespace veldrane::BootGameFlowSteps
