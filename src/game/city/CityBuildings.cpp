/*
 * Answers questions about a city's buildings, free slots and build queue from the buildings map,
 * which is keyed by slot. Filters walk it in slot order, so a first match is the one in the lowest
 * slot. The groupings by uid, name and start time are built on first use and kept until
 * invalidateCaches() drops them, so a change to a building must reach that call before the lists
 * are read again. The queue-full answer has its own cache, which expires by time instead.
 */
#include "game/city/City.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/app/GlobalsVariant.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/cityscene/CityScene.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

template <class Test> City::Buildings buildingsWhere(const City& city, Test test) {
    City::Buildings found;
    for (const auto& [slot, building] : city.buildings) {
        if (std::invoke(test, *building))
            found.push_back(building);
    }
    return found;
}

template <class Test> Ref<SyncedBuilding> firstBuildingWhere(const City& city, Test test) {
    const City::Buildings found = buildingsWhere(city, test);
    return found.empty() ? nullptr : found.front();
}

// Rows stay after demolition, so the cached lists use this test to leave out those without a uid.
bool hasKind(const SyncedBuilding& building) {
    return !building.uid().empty();
}

template <class Test> std::optional<int> findFreeSlot(const City& city, std::string_view uid, Test isUsable) {
    const Building* kind = Building::GetByUID(uid);
    if (!kind)
        return std::nullopt;
    for (const BuildingSlot* slot : BuildingSlot::GetAll()) {
        const Ref<SyncedBuilding> occupant = city.getBuildingAtSlot(slot->id());
        // A demolished row still holds its slot with building id 0, so that counts as free too.
        // The slot must also match the kind's location.
        if (slot->location() == kind->location() && (!occupant || occupant->building_id() == 0) && isUsable(*slot))
            return slot->id();
    }
    return std::nullopt;
}

bool repairsInto(const BuildingLevel& level, std::string_view uid) {
    const std::optional<BuildingLevel::Target> reward = level.repair_building_reward();
    return reward && reward->uid == uid;
}

bool unlocksInto(const SyncedBuilding& building, std::string_view uid) {
    const StaticData* attack = building.getUnlockActionData();
    // Without unlock data the map is empty and the loop does not run. A reward counts if it is the
    // uid itself or if its definition at the rewarded level repairs into it; the search goes no
    // further than that one step.
    for (const auto& [rewardUid, level] : attack ? attack->counts("rewards"_k) : CountMap()) {
        if (rewardUid == uid || repairsInto(Building::getLevelData(rewardUid, toInt(level)), uid))
            return true;
    }
    return false;
}

} // namespace

void City::invalidateCaches() {
    _buildingsByUid.reset();
    _buildingsSortedByName.reset();
    _buildingsSortedByTime.reset();
}

// The reference holds until invalidateCaches() resets the map, which is why the public getters
// hand out copies.
const City::BuildingsByUid& City::buildingsByUid() const {
    if (!_buildingsByUid)
        _buildingsByUid = collections::group_by(buildingsWhere(*this, hasKind), &SyncedBuilding::uid);
    return *_buildingsByUid;
}

Ref<SyncedBuilding> City::getBuildingAtSlot(int slotId) const {
    return collections::valueOr(buildings, slotId);
}

const BuildingSlot* City::getBuildingSlot(int slotId) {
    return BuildingSlot::Get(slotId);
}

City::Buildings City::getBuildingsWithUID(std::string_view uid) const {
    return collections::valueOr(buildingsByUid(), uid);
}

City::Buildings City::getConstructingBuildings() const {
    return buildingsWhere(*this, &SyncedBuilding::isConstructing);
}

City::Buildings City::getBuildingsOfCityObjectType(std::string_view type) const {
    return buildingsWhere(*this, [type](const SyncedBuilding& building) {
        const Building* kind = building.getBuilding();
        return kind && kind->city_object_type() == type;
    });
}

City::Buildings City::getBuildingsSortedByName() const {
    if (!_buildingsSortedByName) {
        _buildingsSortedByName = buildingsWhere(*this, hasKind);
        sortBy(*_buildingsSortedByName, [](const Ref<SyncedBuilding>& building) {
            // A building without a definition sorts under an empty name.
            const Building* kind = building->getBuilding();
            return kind ? kind->localizedName() : std::string();
        });
    }
    return *_buildingsSortedByName;
}

City::Buildings City::getBuildingsSortedByTime() const {
    if (!_buildingsSortedByTime) {
        _buildingsSortedByTime = buildingsWhere(*this, hasKind);
        // Negated to turn the order round, with a missing start read as 0: starts of 100, 300 and
        // none come out as 300, 100, none.
        sortBy(*_buildingsSortedByTime, [](const Ref<SyncedBuilding>& each) { return -each->starts().value_or(0); });
    }
    return *_buildingsSortedByTime;
}

int City::countForBuilding(std::string_view uid) const {
    return static_cast<int>(getBuildingsWithUID(uid).size());
}

int City::finishedCountForBuilding(std::string_view uid) const {
    return collections::count_if(getBuildingsWithUID(uid), [](const Ref<SyncedBuilding>& building) {
        return (building->level() > 0 && building->isUpgrade()) || !building->isConstructing();
    });
}

bool City::isBuildingConstructing(std::string_view uid) const {
    return collections::count_if(getBuildingsWithUID(uid), &SyncedBuilding::isConstructing) > 0;
}

HighestBuilding City::getHighestLevelBuildingWithUID(std::string_view uid) const {
    HighestBuilding best;
    for (const Ref<SyncedBuilding>& building : getBuildingsWithUID(uid)) {
        // best starts at level 0 and the comparison is strict, so a level 0 building is not taken
        // and the first of equals stays. A building in a build action is passed over, even if its
        // level is the highest.
        if (building->level() > best.level && !building->inBuildAction())
            best = {.level = building->level(), .building = building};
    }
    const auto expansion = EmpireTileExpansion::GetHighestLevelForBuilding(uid);
    // An expansion must be strictly higher to win; at level 5 against 5 the city's building is
    // returned.
    if (expansion && expansion->highestLevel > best.level)
        return {.level = expansion->highestLevel, .expansion = expansion->highestBuilding};
    return best;
}

Ref<CityBuildingViewModel> City::getLowestLevelBuildingInfo(std::string_view uid) const {
    Ref<SyncedBuilding> lowest;
    for (const Ref<SyncedBuilding>& building : getBuildingsWithUID(uid)) {
        // The bound starts at the maximum level, and <= lets a building at that level qualify. It
        // also makes the last of equals win: levels 4, 2, 2 give the second 2.
        if (building->level() <= (lowest ? lowest->level() : Building::GetMaxLevel(uid)))
            lowest = building;
    }
    return CityBuildingViewModel::Get(lowest, false, true);
}

Ref<SyncedBuilding> City::getBuildingWithTutorialTag(std::string_view tag) const {
    const Ref<CityScene> scene = CityScene::GetInstance();
    if (!scene)
        return nullptr;
    Ref<SyncedBuilding> found;
    for (const auto& [slot, building] : buildings) {
        // The first match is kept even in fog, and after that only a clear one replaces it. With
        // slot 3 fogged, 5 clear and 8 fogged the result is 5; if 8 were clear too, it would be 8.
        if (building->tutorial_tag() == tag && building->isValid() && (!found || !scene->isBuildingFogged(*building)))
            found = building;
    }
    return found;
}

double City::getBuildingLimit(std::string_view uid) const {
    const StaticData* kind = StaticData::FetchByUID(uid);
    if (!kind) {
        log::error("No building data for %s", uid);
        // The same value as for no limit, so only the log tells the two apart.
        return -1;
    }
    const std::optional<std::string> bonus = kind->nonEmptyText("limit_named_bonus"_k);
    return bonus ? getBonusValue(*bonus) : -1;
}

Ref<SyncedBuilding> City::getBuildingThatRepairsIntoUID(std::string_view uid) const {
    if (!GlobalsVariant::kAllowRepairBuildingSearch)
        return nullptr;
    return firstBuildingWhere(*this, [uid](const SyncedBuilding& each) { return repairsInto(each.definition(), uid); });
}

Ref<SyncedBuilding> City::getBuildingThatBecomesUID(std::string_view uid) const {
    if (!GlobalsVariant::kAllowUnlockBuildingSearch)
        return getBuildingThatRepairsIntoUID(uid);
    return firstBuildingWhere(*this, [uid](const SyncedBuilding& building) {
        return unlocksInto(building, uid) || repairsInto(building.definition(), uid);
    });
}

std::optional<int> City::findEmptySlot(std::string_view uid) const {
    return findFreeSlot(*this, uid, [](const BuildingSlot& slot) { return !slot.isExtraSlotLocked(); });
}

std::optional<int> City::findUnlockableSlot(std::string_view uid) const {
    return findFreeSlot(*this, uid, [](const BuildingSlot& slot) { return slot.isUnlockable(); });
}

bool City::hasBuildingInAction() const {
    const Buildings latestFirst = getBuildingsSortedByTime();
    return !latestFirst.empty() && latestFirst.front()->inInstantAction();
}

bool City::isBuildQueueFull(bool forceCheck) const {
    const double now = serverTime();
    // An answer worked out at time 100 is still used at 102 and worked out anew at 102.5.
    // invalidateCaches() does not touch it, so a caller that needs the state right after a change
    // must force the check.
    if (forceCheck || !_cachedBuildQueueStatus || now - _buildQueueLastRequest > CacheRefreshTime) {
        _cachedBuildQueueStatus = numBuildingsInProgress() >= getBuildingQueueMax();
        _buildQueueLastRequest = now;
    }
    return *_cachedBuildQueueStatus;
}

int City::numBuildingsInProgress() const {
    return static_cast<int>(buildingsWhere(*this, &SyncedBuilding::isInProgress).size());
}

int City::getBuildQueueInUseCount() const {
    return static_cast<int>(getConstructingBuildings().size());
}

int City::getBuildingQueueMax() const {
    // One queue is given even with no bonus. A bonus of 5 gives 2 with the feature on and 1 with
    // it off.
    return clamp(toInt(getCityBonus("building_queue")), 1, getBuildingQueueFeatureMax());
}

int City::getBuildingQueueFeatureMax() const {
    return GameFeatureProvince::isActive("BuildQueueIconFeature") ? kBuildQueueMax : 1;
}

Ref<SyncedBuilding> City::getBuildingInProgressBy(BuildingTime time, bool lowest) const {
    Buildings busy = buildingsWhere(*this, [](const SyncedBuilding& building) { return !building.action().empty(); });
    if (busy.empty())
        return nullptr;
    sortBy(busy, [time](const Ref<SyncedBuilding>& building) {
        const std::optional<double> value = time == BuildingTime::Starts ? building->starts() : building->ends();
        // Buildings that lack the time sort as 0, ahead of positive times, and by uid among
        // themselves so that their order is settled.
        return std::pair(value.value_or(0), value ? std::string() : building->uid());
    });
    return lowest ? busy.front() : busy.back();
}

} // namespace veldrane
