#pragma once

namespace veldrane::BuildingPushDestinations {

/// Adds the buildings' pages that push notes lead to: the embassy, the graveyard, the watchtower, the casino and the
/// speed-up treasury.
void Register();

} // namespace veldrane::BuildingPushDestinations
