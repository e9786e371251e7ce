#pragma once

namespace veldrane::HeroHallPage {

/// The hero hall's page: the building's head, a cell for each kind of hero, from which the player unlocks a hero that
/// they lack and chooses the one who leads, and the summons that recruit; and the popups that say what unlocking a hero
/// takes and what a recruit gave.
void Register();

} // namespace veldrane::HeroHallPage
