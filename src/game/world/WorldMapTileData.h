#pragma once

#include "game/world/TileLocation.h"

namespace veldrane {

/// The kinds of thing that can stand on a tile.
namespace WorldMapTileObject {

inline constexpr int kObjectNone = 0;
inline constexpr int kObjectCity = 1;
inline constexpr int kObjectPveCity = 2;
inline constexpr int kObjectCreature = 3;
inline constexpr int kObjectWonder = 4;
inline constexpr int kObjectRuinControlPoint = 8;

} // namespace WorldMapTileObject

/// What the server says of one tile of the world map.
class WorldMapTileData final : public Fields {
public:
    using Fields::Fields;

    TileLocation location() const { return TileLocation::From(*this); }
    /// A WorldMapTileObject kind.
    int overlay() const { return integer("overlay"_k); }
    int ruin_type() const { return integer("ruin_type"_k); }
};

} // namespace veldrane
