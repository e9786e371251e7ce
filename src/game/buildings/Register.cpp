/*
 * Registers everything that the buildings feature adds to the shared tables: push destinations,
 * requirement rows, record classes, an invasion watcher and popups. It only registers, and opens
 * or requests nothing itself.
 */
#include "game/buildings/Register.h"

#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingBundle.h"
#include "game/buildings/model/BuildingRewards.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/BuildingTargets.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/FreeformBuildingSlotIndex.h"
#include "game/buildings/model/ProductionItem.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/popups/UnlockActionPopups.h"
#include "game/buildings/screens/BuildingPushDestinations.h"
#include "game/buildings/screens/BuildingRequirementRows.h"
#include "game/city/defense/CityInvasionWatcher.h"

namespace veldrane::Buildings {

void Register() {
    BuildingPushDestinations::Register();
    BuildingRequirementRows::Register();
    Building::Subclass();
    BuildingBundle::Subclass();
    BuildingRewardGenerator::Subclass();
    BuildingSlot::Subclass();
    ProductionItem::Subclass();
    BuildTimeTarget::Subclass();
    BuildingCostTarget::Subclass();
    BuildingItemCostTarget::Subclass();

    // These four names also stand in the tables of UlvSyncedData, which give them their server
    // keys and sync modes. The calls here supply the classes' own types in place of plain records,
    // and the two steps may come in either order.
    BuildingRewardTimer::_subclass();
    ExtraBuildingSlot::_subclass();
    FreeformBuildingSlotIndex::_subclass();
    SyncedBuilding::_subclass();
    Runtime::install<CityInvasionWatcher>();

    BuildingPopups::Register();
    UnlockActionPopups::Register();
}

} // namespace veldrane::Buildings
