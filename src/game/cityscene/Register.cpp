/*
 * Enters the city scene's parts in the framework's registries: static data, the icon view, two
 * script functions for editing buildings, and the scene itself, which also becomes the default.
 */
#include "game/cityscene/Register.h"

#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/views/MVCView.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneIcon.h"
#include "game/cityscene/map/CityBuildingEdit.h"

namespace veldrane::CitySceneFeature {

void Register() {
    CitySceneIcon::Subclass();
    // These two definitions are registered by name alone, whereas CitySceneIcon brings a record
    // class of its own.
    StaticData::Subclass("CitySceneInitialBaseLayoutDef");
    StaticData::Subclass("CitySceneQueueMenuDataDef");
    MVCView::Register<CitySceneIconView>(CitySceneIconView::kViewName);
    GlobalFunctions::Register("reinitializeCityBuildingForEdit", [] { reinitializeCityBuildingForEdit(); });
    GlobalFunctions::Register("clearCityBuildingForEdit", [] { clearCityBuildingForEdit(); });

    SceneManager::RegisterManagedScene<CityScene>();
    SceneManager::SetDefaultSceneName(std::string(CityScene::GetName()));
}

} // namespace veldrane::CitySceneFeature
