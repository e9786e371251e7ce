#pragma once

#include "base/Runtime.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class WorldMapTile;

/// Runs the icon work of tiles later, within a share of each frame, newest request first. The icons that the steps of
/// one tile give back take turns above it.
class TileOverlayManager final : public Singleton<TileOverlayManager> {
public:
    static constexpr double MAX_FRAME_PERCENT_FOR_OVERLAY_UPDATE = 0.06;

    struct Updates {
        Weak<WorldMapTile> tile;
        TileOverlaySteps steps;
    };

    TileOverlayManager();

    /// Replaces what was queued for that tile before.
    void addOverlayUpdates(const std::string& tileKey, Updates updates);
    /// For a tile that goes: none of its steps run.
    void removeOverlayUpdates(const std::string& tileKey);
    void clearAll();
    /// Once a frame while the world map shows; true when some tile's steps ran.
    bool runOnce();
    std::size_t pendingCount() const { return _updates.size(); }
    /// Processor seconds a run may take.
    double budget() const { return _budget; }

private:
    std::vector<std::string> _stack;
    std::map<std::string, Updates, std::less<>> _updates;
    double _budget;
};

/// Which province title icons a city keeps while the player hides title icons.
namespace IconToggleHelper {

bool isHideHeroActive();
bool isHideTitleActive();
/// The super-empire titles are never hidden; an id that names no title is.
bool hideTitle(int titleId);

} // namespace IconToggleHelper

/// Runs a tile's icon steps, and lets the icons that they give back take turns above it.
namespace TileOverlays {

/// The icons of a tile, gathered in order, and the transition over them when there are two or more.
void RunSteps(WorldMapTile& tile, const TileOverlaySteps& steps);
/// Ends the tile's running transition.
void StopTransition(WorldMapTile& tile);

} // namespace TileOverlays

} // namespace veldrane
