#pragma once

#include "base/NotBuilt.h"
#include "game/world/TileLocation.h"

namespace veldrane {

class FavorItem;

/// The menu on a world tile that teleports the city there.
class TeleportMenuRenderer {
public:
    /// Anchors a new menu under the tile's text, as the world's one radial menu.
    static void OpenAt(const TileLocation&, const FavorItem& /*teleport*/) {
        NOT_BUILT("TeleportMenuRenderer::OpenAt");
    }
};

} // namespace veldrane
