/*
 * Builds one sorted list out of the city's standing buildings and its still empty special plots.
 * Both sources are turned into Data records and pass through CreateData(), which settles the lock
 * state and packs urgency and level into a single sort number. GenerateBuildingList() takes the
 * buildings first and notes their slots, so that a plot is not listed a second time.
 */
#include "game/buildings/screens/BuildingListUtils.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>
#include <cmath>

namespace veldrane::BuildingListUtils {

namespace {

constexpr double kSameTimeTolerance = 5;

/// Wider than any range of levels, so that a level only orders the records within a band.
struct BandWidth {
    // Starts from 9000 and grows only if some kind shows a higher level. Kinds whose maximum level
    // is 0 are passed over.
    BandWidth() {
        for (const Building* kind : Building::GetAll()) {
            if (kind->getMaxLevel() > 0)
                value = std::max(value, kind->getMaxVisibleLevel(0));
        }
    }

    int value = 9000;
};

// The first match wins, so work in progress outranks everything else. A locked slot ranks above a
// building with nothing to do, and a plot that can be unlocked now gets 3 even while it is locked.
int bandOf(const Data& data) {
    if (data.synced_building && data.synced_building->isConstructing())
        return 4;
    if (data.can_unlock_now)
        return 3;
    if (data.upgradable)
        return 2;
    return data.slot_locked ? 1 : 0;
}

// A record without a uid borrows the one its slot builds by itself. An empty result means that
// neither has one, and the caller drops the record.
std::string uidOf(const SyncedBuilding& building) {
    if (!building.uid().empty())
        return building.uid();
    log::warning("attempting to get uid for slot id %s", building.slot());
    const BuildingSlot* slot = BuildingSlot::Get(building.slot());
    return slot ? slot->auto_build_uid().value_or("") : "";
}

} // namespace

Data CreateData(Data data) {
    // The steps build on each other: the lock clears upgradable, and bandOf() reads both. With a
    // width of 9000, an upgradable building of level 12 gets 2 * 9000 + 12 = 18012, and one under
    // construction at level 1 gets 36001, so it comes first.
    data.slot_locked = BuildingSlot::IsSlotFeatureLocked(BuildingSlot::Get(data.slot_id));
    data.upgradable = data.upgradable && !data.slot_locked;
    data.order = static_cast<double>(Runtime::get<BandWidth>().value) * bandOf(data) + data.level;
    return data;
}

// The reference must not be null, as it is followed at once.
std::optional<Data> GetDataFromSyncedBuilding(const Ref<SyncedBuilding>& synced_building) {
    const SyncedBuilding& building = *synced_building;
    const std::string uid = uidOf(building);
    if (uid.empty()) {
        log::warning("no uid detected for synced building %s", building.toString());
        return std::nullopt;
    }
    if (!Building::GetByUID(uid)) {
        log::warning("no building found with sycnced building uid %s", uid);
        return std::nullopt;
    }
    // A building under construction is never upgradable, and its requirements are not even
    // checked. For the others the check is made for the level after the present one.
    return CreateData({
        .uid = uid,
        .upgradable = !building.isConstructing() &&
                      Requirements::checkBuildingUpgradeable(uid, building.level() + 1, false, true),
        .level = building.level(),
        .upgrade_complete_time = building.ends().value_or(0),
        .slot_id = building.slot(),
        .synced_building = synced_building,
    });
}

std::optional<Data> GetDataFromBuildingSlot(const BuildingSlot& building_slot) {
    const std::vector<const Building*> kinds = Building::GetAllForSlot(building_slot.id());
    if (kinds.empty()) {
        log::error("no buildings found for slot %s", building_slot.id());
        return std::nullopt;
    }
    if (kinds.size() > 1)
        log::warning("multiple buildings found for slot %s", building_slot.id());
    // If several kinds fit the plot, the first stands for it and the warning above is all that
    // tells of the rest.
    const Building& kind = *kinds.front();
    if (!Building::GetByUID(kind.uid())) {
        log::warning("no building found with building slot uid %s", kind.uid());
        return std::nullopt;
    }
    // The level stays 0 and no synced building is set, so a plot can never fall into the band of
    // running work.
    return CreateData({.uid = kind.uid(),
                       .upgradable = kind.canBuildFirstLevel(),
                       .slot_id = building_slot.id(),
                       .can_unlock_now = building_slot.canUnlockNow()});
}

// Completion times may differ by up to 5 and still count as equal: 100 and 105 match, 100 and 106
// do not. can_unlock_now is not compared itself, but shows up through the order.
bool CompareData(const Data& a, const Data& b) {
    return a.uid == b.uid && a.upgradable == b.upgradable && a.level == b.level && a.slot_id == b.slot_id &&
           a.order == b.order && a.slot_locked == b.slot_locked &&
           std::abs(a.upgrade_complete_time - b.upgrade_complete_time) <= kSameTimeTolerance;
}

// The higher order comes first, and equal orders go by uid from the lowest up.
bool CompareInfo(const Data& a, const Data& b) {
    return a.order != b.order ? a.order > b.order : a.uid < b.uid;
}

std::vector<Data> GenerateBuildingList() {
    std::vector<Data> list;
    std::set<int> taken;
    for (const Ref<SyncedBuilding>& building : SyncedBuilding::GetAll()) {
        // A slot is marked as taken only if its building gave a record. One that was dropped
        // leaves its slot open to the second loop.
        if (std::optional<Data> data = GetDataFromSyncedBuilding(building)) {
            taken.insert(data->slot_id);
            list.push_back(std::move(*data));
        }
    }
    for (const BuildingSlot* slot : BuildingSlot::GetAll()) {
        if (slot->location().empty() || slot->isCommon() || taken.contains(slot->id()))
            continue;
        if (std::optional<Data> data = GetDataFromBuildingSlot(*slot))
            list.push_back(std::move(*data));
    }
    stableSort(list, CompareInfo);
    return list;
}

} // namespace veldrane::BuildingListUtils
