#pragma once

namespace veldrane::HeroSelectPopup {

/// Registers the view "hero_select_popup", where the player chooses the hero that an item goes to.
void Register();

} // namespace veldrane::HeroSelectPopup
