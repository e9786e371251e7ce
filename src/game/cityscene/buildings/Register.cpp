/*
 * Sets up the prefab state mapping, then registers CityBuildingTag with MVCView under the name
 * kView.
 */
#include "game/cityscene/buildings/Register.h"

#include "framework/ui/views/MVCView.h"
#include "game/cityscene/buildings/views/CityBuildingTag.h"
#include "game/cityscene/buildings/views/PrefabBuildingStateMapping.h"

namespace veldrane::BuildingRendering {

void Register() {
    PrefabBuildingStateMapping::Subclass();
    MVCView::Register<CityBuildingTag>(CityBuildingTag::kView);
}

} // namespace veldrane::BuildingRendering
