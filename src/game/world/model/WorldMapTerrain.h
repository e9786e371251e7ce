#pragma once

#include "game/world/controllers/WorldController.h"

#include <optional>

namespace veldrane {

class Fields;

/// The land of a tile where no water or placed object decides it: a kind and its texture, fixed by the tile's place.
namespace WorldMapTerrain {

/// Fills the terrain's table of textures from the art constants.
void BuildCache();
/// A record's own `terrain` wins, then the land the server keeps for the tile; otherwise the place decides.
TileTerrain Get(const Fields& record, std::optional<int> land = std::nullopt);

} // namespace WorldMapTerrain

} // namespace veldrane
