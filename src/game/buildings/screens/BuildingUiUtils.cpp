/*
 * Works out whether a building is occupied and until when, and picks a building or plot to act on.
 * Work comes from two sources: an action on the building itself, and the city's active timers,
 * which runsOn() matches to a building. isBuildingBusy() accepts either source, while
 * getActiveTimer() prefers the building's own action. FindFirstBuilding() relies on the busy test
 * to pass over occupied buildings, and turns to plotFor() when a kind has none drawn in the scene.
 */
#include "game/buildings/screens/BuildingUiUtils.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"

namespace veldrane::BuildingUiUtils {

namespace {

constexpr std::string_view kKindsWithCityTimer[] = {"building_c_urban_barracks", "building_c_urban_barracks_2",
                                                    "building_c_urban_academy", "building_c_urban_academy_2"};

// Needs a building that is not null, since its id is read below.
bool runsOn(const CityTimerBase& timer, const Ref<SyncedBuilding>& building) {
    const Value job = timer.data;
    // The id names a kind, and the construction of one farm does not keep the others busy.
    if (const Ref<SyncedBuilding> site = job.as<SyncedBuilding>(); site && site != building)
        return false;
    const int buildingId = building->building_id();
    // Without the queue feature, an equal building id is enough for a match.
    if (!GameFeatureProvince::isActive(CityBuildingQueue::kFeature))
        return job["building_id"_k].optionalInteger() == buildingId;
    const Ref<City> city = City::current();
    // With the feature active, the queue that takes the job decides. No city, no job object or no
    // queue means no match.
    const auto queue = job.object() && city ? CityBuildingQueue::GetQueueForAction(*city, *job.object()) : nullptr;
    return queue && queue->building_id() == buildingId;
}

std::optional<FoundBuilding> plotFor(const CityScene& scene, const Building& kind) {
    const std::optional<int> slot = BuildingUtils::FindSlotToBuild(kind);
    // A slot can be found and still have nothing drawn for it in the scene, in which case there is
    // no plot to return.
    const Ref<RenderBuilding> plot = slot ? scene.getRenderSlotById(*slot) : nullptr;
    if (!plot)
        return std::nullopt;
    return FoundBuilding{.slot = *slot, .renderSlot = plot};
}

} // namespace

bool hasCityTimerKey(const Ref<CityBuildingViewModel>& model) {
    return model && collections::contains(kKindsWithCityTimer, model->uid);
}

Ref<CityTimerBase> getActiveCityTimer(const Ref<CityBuildingViewModel>& model) {
    if (!model)
        return {};
    Ref<CityTimerBase> last;
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers()) {
        // When several timers match, the last in the list wins.
        if (runsOn(*timer, model->building))
            last = timer;
    }
    return last;
}

bool isBuildingBusy(const Ref<CityBuildingViewModel>& model) {
    return model && (model->action || getActiveCityTimer(model));
}

ActiveTimer getActiveTimer(const Ref<CityBuildingViewModel>& model) {
    // Active means that the end lies after the start; the present time plays no part. Start 100
    // and end 160 give an active timer with a diff of 60, while two missing times become 0 and 0,
    // which is inactive.
    const auto between = [](double start, double end) { return ActiveTimer{end > start, start, end, end - start}; };
    if (model && model->action)
        return between(model->building->starts().value_or(0), model->building->ends().value_or(0));
    if (const Ref<CityTimerBase> timer = getActiveCityTimer(model))
        return between(timer->start_time, timer->end_time);
    return {};
}

std::vector<HeroViewModel> getHeroViewModels(const std::vector<Ref<Hero>>& slotted_heroes) {
    std::vector<HeroViewModel> portraits;
    for (const Ref<Hero>& hero : slotted_heroes) {
        // Heroes without asset data are left out, so the result can be shorter than the input and
        // its positions need not match.
        if (const Fields assets = HeroDisplayUtil::GetHeroAssetData(hero->id(), hero->level()); assets.exists())
            portraits.push_back({.hero_image = assets.text("profile_image"_k)});
    }
    return portraits;
}

std::optional<FoundBuilding> FindFirstBuilding(const CountMap& building_uids) {
    if (building_uids.empty())
        return std::nullopt;
    const Ref<CityScene> scene = CityScene::GetInstance();
    if (!scene) {
        log::warning("No valid city scene");
        return std::nullopt;
    }
    for (const auto& [uid, highestLevel] : building_uids) {
        const std::vector<Ref<RenderBuilding>> drawn = scene->getRenderBuildingsByUID(uid);
        if (drawn.empty()) {
            // A known kind with nothing drawn settles the search: its plot is the answer, or
            // nothing if it has no plot, and later kinds are not tried.
            if (const Building* kind = Building::GetByUID(uid))
                return plotFor(*scene, *kind);
            log::warning("cannot find building slot for %s", uid);
        }
        const Ref<City> city = City::current();
        for (const Ref<RenderBuilding>& each : drawn) {
            const Ref<SyncedBuilding> building = city ? city->getBuildingAtSlot(each->getSlotId()) : nullptr;
            // The level is an upper bound that is itself allowed: with 5 given, a level 6 building
            // is passed over and an idle one of level 5 or lower is taken.
            if (building && building->level() <= highestLevel && !isBuildingBusy(CityBuildingViewModel::Get(building)))
                return FoundBuilding{.slot = building->slot(), .building = building};
        }
        log::warning("cannot find a available building with uid %s", uid);
    }
    return std::nullopt;
}

} // namespace veldrane::BuildingUiUtils
