#pragma once

#include "game/world/tiles/delegates/WorldTileDelegate.h"

namespace veldrane {

/// Draws a tile that carries nothing: its terrain, a biome sticker where one spawns, and its borders.
class BasicTileDelegate : public WorldTileDelegate, public Singleton<BasicTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
};

} // namespace veldrane
