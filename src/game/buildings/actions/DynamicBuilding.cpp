/*
 * Goes through the slots whose buildings can be granted automatically and requests each one whose
 * gate is active and whose slot is empty. The same check then stays behind as a listener on the
 * gate, so a later activation runs it again. The listeners live in shared runtime state until they
 * are removed.
 */
#include "game/buildings/actions/DynamicBuilding.h"

#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/modes/attractions/EmpireCas.h"

namespace veldrane::DynamicBuilding {

namespace {

struct GateListeners {
    /// By slot, since several slots may share a gate.
    std::map<int, Connection> bySlot;
};

void grantIfDue(int slotId, std::string_view gate) {
    if (!GameFeatureProvince::isActive(gate))
        return;
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slotId);
    // A record with building id 0 still counts as an empty slot.
    if (building && building->building_id() != 0)
        return;
    NetController::GetInstance().netRequest({
        .controller = "city",
        .action = "grant_building_from_slot",
        .params = {{"slot_id", slotId}},
        ._noqueue = true,
        ._silent = true,
    });
}

} // namespace

void CheckDynamicBuildings() {
    for (const BuildingSlot* slot : BuildingSlot::GetAutoGrantableBuildings()) {
        const std::optional<std::string_view> gate = BuildingSlot::GetLocationGate(slot->location());
        // A casino slot passed over here gets no listener either, so it waits for the next call of
        // this function.
        if (!gate || (slot->location() == BuildingSlot::CASINO && !EmpireCas::IsEnabled()))
            continue;
        // `gate` is a view, so its text must outlive the listener.
        const auto check = [slotId = slot->id(), gate = *gate] { grantIfDue(slotId, gate); };
        check();
        Runtime::get<GateListeners>().bySlot[slot->id()] = GameFeatureCohort::addActivateListener(*gate, check);
    }
}

void RemoveDynamicBuildingsActivateListeners() {
    // Looks the state up without creating it, so removal before any check does nothing.
    if (GateListeners* listeners = Runtime::find<GateListeners>())
        listeners->bySlot.clear();
}

} // namespace veldrane::DynamicBuilding
