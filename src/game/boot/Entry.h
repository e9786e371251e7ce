#pragma once

namespace veldrane {

/// Prepares a new `Runtime` for the launch: plugs the game into the start-up, and binds the application's delegate.
void enterClient();

} // namespace veldrane
