#pragma once

namespace veldrane::gfx {

/// Shows the application's diagnostics lines, which support may ask a player for, or takes them away again.
void toggleDiagnosticsDisplay();

} // namespace veldrane::gfx
