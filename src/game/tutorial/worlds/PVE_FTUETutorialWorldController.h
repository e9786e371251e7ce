#pragma once

#include "game/tutorial/worlds/TutorialWorldController.h"

namespace veldrane {

/// The lesson world of the first creature hunt: one creature beside the player's city.
class PVE_FTUETutorialWorldController final : public TutorialWorldController {
public:
    static constexpr int kCreatureTile = 101;
    /// The world-map object that the lessons' creatures are.
    static constexpr std::string_view kCreatureUid = "mapobj_pve_00003_1";

    explicit PVE_FTUETutorialWorldController(std::optional<std::string> heroName = {});

    /// A creature tile of the lessons' creature at that place.
    static WorldMapTileData MakeCreature(WorldMapLocation::Id at);

    WorldMapLocation::Id getPVELocationId() const { return lessonLocationId(kCreatureTile); }
    WorldMapTileData getPveTileData() const { return storedTile(getPVELocationId()); }
    std::map<WorldMapLocation::Id, WorldMapTileData> getTutorialTiles() const override;
    Value getField(Key key) const override;
};

} // namespace veldrane
