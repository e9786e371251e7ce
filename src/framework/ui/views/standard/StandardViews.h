#pragma once

namespace veldrane::StandardViews {

/// Names the views that the framework itself opens. The view registry starts with them; a game may register its own
/// under the same names.
void Register();

} // namespace veldrane::StandardViews
