#pragma once

namespace veldrane::BeastPage {

/// The beast building's page: the building's head, and the beasts of its location, each of which the player unlocks,
/// raises level by level, makes the active one and opens the skill tree of.
void Register();

} // namespace veldrane::BeastPage
