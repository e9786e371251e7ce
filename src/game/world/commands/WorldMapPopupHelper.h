#pragma once

#include "base/Value.h"
#include "game/world/WorldMapTileData.h"

#include <optional>
#include <string>

namespace veldrane {

class WorldMapTile;

/// Which tiles open a popup at once when tapped, in place of a radial menu.
namespace WorldMapPopupHelper {

struct InstantPopup {
    std::string view;
    Value params;
    /// In place of the view, a document opened as a modal popup.
    std::string document;
};

/// Nothing for a tile that opens its radial menu.
std::optional<InstantPopup> GetInstantPopupData(const WorldMapTile& tile);

/// The kind of tile whose actions a tap offers: the public tile's, except where the tile shows an objective of the
/// player's own that still stands on empty public land, which is acted on as a creature (a real-time fight) or as a
/// computer-held camp.
WorldMapTileData::Type GetActionType(const WorldMapTile& tile);

} // namespace WorldMapPopupHelper

} // namespace veldrane
