#pragma once

namespace veldrane::DeeplinkWelcomePopup {

/// The view "amazon_welcome_popup": the gift card that a deep link brought the player for.
void Register();

} // namespace veldrane::DeeplinkWelcomePopup
