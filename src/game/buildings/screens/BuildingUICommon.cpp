#include "game/buildings/screens/BuildingUICommon.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"

namespace veldrane::BuildingUICommon {

bool ShowBuildQueuePopup() {
    const Ref<City> city = City::current();
    if (!city->isBuildQueueFull(true))
        return false;
    if (!GameFeatureProvince::isActive("BuildQueueIconFeature") || !Building::UseBuildQueueItem())
        loadModal(BuildingPopups::kQueueFull,
                  {{"building", city->getBuildingInProgressBy(City::BuildingTime::Ends, true)}});
    return true;
}

} // namespace veldrane::BuildingUICommon
