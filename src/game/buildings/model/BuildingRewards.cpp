#include "game/buildings/model/BuildingRewards.h"

#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

bool excavation_map_count_less_than_equal(double value) {
    double count = 0;
    for (const Ref<EmpireTreasureMap>& map : EmpireTreasureMap::GetAllMaps()) {
        const TreasureMapItem* item = TreasureMapItem::Get(map->item_id());
        if (item && item->requiresBuilding())
            count += map->item_count();
    }
    return count <= value;
}

struct Condition {
    std::string_view name;
    bool (*holds)(double value);
    SyncedClass& (*dependentModel)();
};

constexpr Condition kConditions[] = {
    {"excavation_map_count_less_than_equal", excavation_map_count_less_than_equal, EmpireTreasureMap::Class},
};

const Condition* conditionNamed(std::string_view name) {
    const auto found = std::ranges::find(kConditions, name, &Condition::name);
    return found == std::end(kConditions) ? nullptr : found;
}

} // namespace

bool BuildingRewardGenerator::isUsable(double last_redeemed_time) const {
    return last_redeemed_time + number("time_period"_k) < serverTime() && isSatisfied();
}

bool BuildingRewardGenerator::isSatisfied() const {
    return std::ranges::all_of(conditions(), [](const auto& entry) {
        const Condition* condition = conditionNamed(entry.first);
        return condition && condition->holds(entry.second);
    });
}

std::map<std::string, SyncedClass*> BuildingRewardGenerator::getDependentModels() const {
    std::map<std::string, SyncedClass*> models;
    for (const auto& [name, value] : conditions()) {
        if (const Condition* condition = conditionNamed(name)) {
            SyncedClass& model = condition->dependentModel();
            models[model.name()] = &model;
        }
    }
    return models;
}

Ref<BuildingRewardTimer> BuildingRewardTimer::GetByBuildingUID(std::string_view building_uid) {
    const Building* kind = Building::GetByUID(building_uid);
    for (const Ref<BuildingRewardTimer>& timer : GetAll()) {
        if (kind && timer->building_id() == kind->id())
            return timer;
    }
    return {};
}

bool BuildingRewardTimer::canRedeem(const Ref<BuildingRewardTimer>& buildingRT, std::string_view building_uid) {
    const Ref<SyncedBuilding> building = City::current()->getHighestLevelBuildingWithUID(building_uid).building;
    const std::optional<std::string> uid = building ? building->definition().reward_generator() : std::nullopt;
    const BuildingRewardGenerator* generator = uid ? BuildingRewardGenerator::GetByUID(*uid) : nullptr;
    return generator && generator->isUsable(buildingRT ? buildingRT->last_redeemed_time() : 0);
}

} // namespace veldrane
