#pragma once

namespace veldrane::Widgets {

/// Names the common documents and the Back button, and lets the layers below open popups.
void Register();

} // namespace veldrane::Widgets
