/*
 * Settles the class of a render building once, at its creation, from the kind and level of the
 * synced building; a slot whose building later calls for another class needs a new object.
 */
#include "game/cityscene/buildings/RenderBuildingLoader.h"

#include "framework/data/SheetConstants.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/cityscene/buildings/RenderRoadBuilding.h"

namespace veldrane::RenderBuildingLoader {

Ref<RenderBuilding> CreateBuilding(BuildingViewClass viewClass, const Vector3f& position, int slot,
                                   std::optional<Quaternion> rotation, std::optional<Vector3f> scale,
                                   const Ref<SyncedBuilding>& synced_building) {
    // Without a synced building, kind is null, both tests below fail and a plain building results.
    const Building* kind = synced_building ? synced_building->getBuilding() : nullptr;
    if (kind && SheetConstants::Get("CITY", "GIFT_BUILDING") == kind->uid())
        return make<RenderGiftBuilding>(viewClass, position, slot, rotation, scale);
    // The road type belongs to the level, so the current level is asked, not the kind alone.
    if (kind && kind->getLevel(synced_building->getLevel()).road_type())
        return make<RenderRoadBuilding>(viewClass, position, slot, rotation, scale);
    return make<RenderBuilding>(viewClass, position, slot, rotation, scale);
}

} // namespace veldrane::RenderBuildingLoader
