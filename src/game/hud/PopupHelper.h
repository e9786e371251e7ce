#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace veldrane::PopupHelper {

/// Calls back as soon as the screen is free for a popup, or never if a competing popup is up.
void attemptToShowGenericPopup(std::function<void()> display);
bool canShowGenericPopup();
/// Calls back at once, or, while pages stand over the scene, once they have gone: for a popup that nobody asked for
/// and that would otherwise cover a page that it has nothing to do with. Over one of `ownPages` it comes at once.
void showOutsidePages(std::function<void()> display, std::span<const std::string_view> ownPages = {});
/// As `showOutsidePages`, but at once when `asked` or while a request is being answered: what the player's own act
/// brings on a page is the answer to that act, and comes where the act was.
void showOutsidePagesUnlessAsked(std::function<void()> display, bool asked = false);

} // namespace veldrane::PopupHelper
