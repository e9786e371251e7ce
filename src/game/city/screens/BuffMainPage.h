#pragma once

/// The city's boosts page, which the world map opens from the player's own city.
namespace veldrane::BuffMainPage {

void Register();

} // namespace veldrane::BuffMainPage
