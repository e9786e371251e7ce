#pragma once

namespace veldrane {

class WorldSceneBase;

/// The layer that shows the territory colour map on the world map: no shader runs in this engine, so each shown tile
/// of a territory gets a tinted diamond from its colour texel, and a pale one while it is highlighted.
namespace TerritoryOverlay {

inline constexpr const char* kTintTexture = "territory_tile_tint";

/// Tints the tiles that loaded since, or all of them after the colour map was uploaded again.
void update(WorldSceneBase& scene);

} // namespace TerritoryOverlay
} // namespace veldrane
