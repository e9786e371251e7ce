/*
 * Finds which job occupies a kind of building and which buildings can take a new one. A queue row
 * holds only a text key for its job, so the job is found by asking the model whether it recognises
 * each row's key.
 */
#include "game/city/production/CityBuildingQueue.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane {

bool ModelOwner::KeyNames(std::string_view modelKey, std::string_view kind, std::string_view id) {
    if (!modelKey.starts_with(kind))
        return false;
    modelKey.remove_prefix(kind.size());
    if (!modelKey.ends_with(id))
        return false;
    // The character before the id must not be a digit. With kind "research" and id "1",
    // "research_11" leaves "_1" and fails, while "research_1" leaves "_" and passes.
    modelKey.remove_suffix(id.size());
    return modelKey.empty() || modelKey.back() < '0' || modelKey.back() > '9';
}

Ref<CityBuildingQueue> CityBuildingQueue::GetQueueForAction(const City& city, const Object& model) {
    const auto* job = dynamic_cast<const ModelOwner*>(&model);
    if (!job) {
        log::info("model has not implemented isModelOwner");
        return nullptr;
    }
    // Rows are keyed by building definition, not by job, so the job's row has to be searched for.
    for (const Ref<CityBuildingQueue>& queue : GetAll()) {
        if (queue->city_id() == city.id() && job->isModelOwner(queue->model_key()))
            return queue;
    }
    return nullptr;
}

void CityBuildingQueue::DeleteForModel(const Object& model) {
    const Ref<City> city = City::current();
    // Without a current city or a matching row nothing happens.
    if (const Ref<CityBuildingQueue> queue = city ? GetQueueForAction(*city, model) : nullptr)
        queue->_applySingleUpdate(false);
}

bool CityBuildingQueue::CanUseQueue(const City& city, int slotId, std::string_view buildingType) {
    // With the feature off no other check applies, not even the slot or the type, so
    // GetFreeCityBuildings returns all the city's buildings.
    if (!GameFeatureProvince::isActive(kFeature))
        return true;
    const Ref<SyncedBuilding> building = city.getBuildingAtSlot(slotId);
    const Building* kind = building ? building->getBuilding() : nullptr;
    if (!kind || building->isInAction() || building->is_locked())
        return false;
    // The row is looked up by definition id, not by slot, so one job blocks every building of that
    // definition in the city.
    return (buildingType.empty() || kind->type() == buildingType) && !Get(city.id(), kind->id());
}

std::vector<Ref<SyncedBuilding>> CityBuildingQueue::GetFreeCityBuildings(const City& city,
                                                                         std::string_view buildingType) {
    return collections::filter_values(SyncedBuilding::GetAll(), [&](const Ref<SyncedBuilding>& building) {
        return building->city_id() == city.id() && CanUseQueue(city, building->slot(), buildingType);
    });
}

} // namespace veldrane
