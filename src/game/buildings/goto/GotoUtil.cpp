/*
 * Helps go-tos reach the city scene and judge whether a building there can be cleared.
 */
#include "game/buildings/goto/GotoUtil.h"

#include "framework/scene/SceneManager.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"

namespace veldrane::GotoUtil {

namespace {

bool isInCity() {
    return SceneManager::GetInstance().getActiveSceneName() == City::GetSceneName();
}

} // namespace

void SetCityScene() {
    if (!isInCity())
        NavigationBarUtil::LoadSceneByName(City::GetSceneName());
}

bool IsCityBuildingDestroyable(const Ref<SyncedBuilding>& building, bool skipRequirements) {
    // Testing the scene here also keeps the `CityScene` call below from running outside the city.
    const Building* kind = building && isInCity() ? building->getBuilding() : nullptr;
    if (!kind)
        return false;
    // An invader passes whatever the fog or the requirements.
    if (kind->isInvader())
        return true;
    if (!kind->isObstacle() || CityScene::GetInstance()->isBuildingFogged(*building))
        return false;
    // `skipRequirements` waives only the requirements; a fogged obstacle has already been turned
    // down.
    return skipRequirements || kind->hasObstacleClearRequirements(building->getLevel());
}

} // namespace veldrane::GotoUtil
