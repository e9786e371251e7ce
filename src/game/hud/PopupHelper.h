#pragma once

#include <functional>

namespace veldrane::PopupHelper {

/// Calls back as soon as the screen is free for a popup, or never if a competing popup is up.
void attemptToShowGenericPopup(std::function<void()> display);
bool canShowGenericPopup();
/// Calls back at once, or, while pages stand over the scene, once they have gone: for a popup that nobody asked for
/// and that would otherwise cover a page that it has nothing to do with.
void showOutsidePages(std::function<void()> display);

} // namespace veldrane::PopupHelper
