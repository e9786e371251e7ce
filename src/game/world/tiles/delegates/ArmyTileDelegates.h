#pragma once

#include "game/world/tiles/delegates/TileDelegates.h"

namespace veldrane {

/// An army camped on a tile, with its occupation mark on resource tiles.
class ArmyTileDelegate final : public TileDelegateOf<ArmyTileDelegate, WorldTileDelegate> {
public:
    static constexpr double LEVEL_PLAQUE_OFFSET_X = 5;
    static constexpr double LEVEL_PLAQUE_OFFSET_Y = 0;

    void loadResource(WorldMapTile& tile, const Province* province) const override;
};

/// A site where an army digs: two diggers while a player holds it; another player's reserved site shows as water.
class DiggingSiteDelegate final : public TileDelegateOf<DiggingSiteDelegate, WorldTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
};

/// The occupation mark of a tile that a player holds, and its light red tint. An own army that the player's
/// records lack gets no mark, and the line is logged at the level given.
void MarkOccupation(WorldMapTile& tile, bool missingArmyIsError);

} // namespace veldrane
