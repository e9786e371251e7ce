/*
 * Starts with the city as its only stored tile and gains the creature through addPveCreature.
 */
#include "game/tutorial/worlds/TileFinder_FTUETutorialWorldController.h"

#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"

namespace veldrane {

TileFinder_FTUETutorialWorldController::TileFinder_FTUETutorialWorldController(std::optional<std::string> heroName)
    : TutorialWorldController(std::move(heroName), {}) {}

// The creature's place is listed even before the creature is added, with an empty tile, so
// isLessonTile already accepts it.
std::map<WorldMapLocation::Id, WorldMapTileData> TileFinder_FTUETutorialWorldController::getTutorialTiles() const {
    return {{playerLocationId(), getPlayerTile()}, {getPVELocationId(), getPveTileData()}};
}

void TileFinder_FTUETutorialWorldController::addPveCreature() {
    setTileData(PVE_FTUETutorialWorldController::MakeCreature(getPVELocationId()), true);
}

double TileFinder_FTUETutorialWorldController::_getMarchDuration(const TileLocation&, const TileLocation&) const {
    return kMarchDuration;
}

} // namespace veldrane
