#pragma once

#include "game/tutorial/worlds/TutorialWorldController.h"

namespace veldrane {

/// The lesson world of the tile finder: a creature that the lesson adds when it is time to look for one, and marches
/// that all take half a second.
class TileFinder_FTUETutorialWorldController final : public TutorialWorldController {
public:
    static constexpr int kCreatureTile = 117;
    static constexpr double kMarchDuration = 0.5;

    explicit TileFinder_FTUETutorialWorldController(std::optional<std::string> heroName = {});

    WorldMapLocation::Id getPVELocationId() const { return lessonLocationId(kCreatureTile); }
    /// An empty tile until the creature is added.
    WorldMapTileData getPveTileData() const { return storedTile(getPVELocationId()); }
    std::map<WorldMapLocation::Id, WorldMapTileData> getTutorialTiles() const override;
    void addPveCreature();
    double _getMarchDuration(const TileLocation& destination, const TileLocation& origin) const override;
    Value getField(Key key) const override;

    /// Read by the world map's creature attack.
    int override_max_pve_attack = 1;
};

} // namespace veldrane
