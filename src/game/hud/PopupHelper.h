#pragma once

#include <functional>

namespace veldrane::PopupHelper {

/// Calls back as soon as the screen is free for a popup, or never if a competing popup is up.
void attemptToShowGenericPopup(std::function<void()> display);
bool canShowGenericPopup();

} // namespace veldrane::PopupHelper
