/*
 * Passes the outcome of a building move on to the city scene, doing nothing when there is none.
 */
#include "game/cityscene/map/CityBuildingEdit.h"

#include "game/cityscene/CityScene.h"

namespace veldrane {

void reinitializeCityBuildingForEdit() {
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->saveSwappedIndex();
}

void clearCityBuildingForEdit() {
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->clearSwappedIndex();
}

} // namespace veldrane
