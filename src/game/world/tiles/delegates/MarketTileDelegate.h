#pragma once

#include "game/world/tiles/delegates/TileDelegates.h"

namespace veldrane {

/// A market of a market event: its guardian by health, its name, a health bar that takes turns with the countdown to
/// the event's end, and the mark of the player's hero inside. It redraws when the player's market record changes.
class MarketTileDelegate final : public TileDelegateOf<MarketTileDelegate, WorldTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void unload(WorldMapTile& tile) const override;
    void _addNameBackground(WorldMapTile& tile, double width) const override;

    static void RefreshCountdown(WorldMapTile& tile);
};

} // namespace veldrane
