#pragma once

namespace veldrane::HeroHallPage {

/// The hero hall's page: the building's head and a cell for each kind of hero, from which the player unlocks a hero
/// that they lack and chooses the one who leads; and the popup that says what unlocking a hero takes.
void Register();

} // namespace veldrane::HeroHallPage
