/*
 * Lets building pages serve both city buildings and tile expansions by answering from whichever
 * source fits. The choice is made once, from the location in the page's data, and the accessors
 * and the banner helper follow it.
 */
#include "game/buildings/screens/BuildingHeaderContext.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/city/City.h"
#include "game/world/tiles/EmpireTileExpansion.h"

namespace veldrane {

SyncedClass& BuildingHeaderContext::synced_building() const {
    return _isExpansion ? EmpireTileExpansion::Class() : SyncedBuilding::Class();
}

Ref<City> BuildingHeaderContext::get_city_context() const {
    return _isExpansion ? nullptr : City::current();
}

// An expansion's record travels inside the page data, while a city building is looked up by slot
// at each call. The result is null without a current city.
Ref<SyncedData> BuildingHeaderContext::get_synced_building() const {
    if (_isExpansion)
        return _data["building"_k].as<SyncedData>();
    const Ref<City> city = City::current();
    return city ? city->getBuildingAtSlot(_data["slot"_k].integer()) : nullptr;
}

// Does nothing for an expansion or while the banner feature is off. A level without its own banner
// gets the headquarters image.
void BuildHeaderUtil::OnloadHelper(const DocumentController& page, const BuildingBase& building_type, int level) {
    if (BuildingHeaderContext::GetContext(page.data()).isExpansion() ||
        !GameFeatureProvince::isActive("BuildingHeaderBannerFeature"))
        return;
    page.setAttribute("build_header_bg", "src",
                      building_type.getBannerImage(level).value_or("building_hq_01_header.png"));
    page.show("build_header_bg");
}

} // namespace veldrane
