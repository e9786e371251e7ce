/*
 * Collects the current city's troops that can march, both as counts by unit id and as detailed
 * rows sorted by tier. One pass over the synced rows fills both, so they cover the same units.
 */
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/military/troops/SyncedCityUnit.h"

#include "base/Sort.h"

namespace veldrane {

// Both parameters are ignored: the list holds no beasts, and its order is the same for gathering.
MarchUnitList SyncedCityUnit::buildUnitList(bool /*withBeasts*/, bool /*forGathering*/) {
    MarchUnitList list;
    const Ref<City> city = City::current();
    const bool trapsMarch = GameFeatureProvince::isActive("MobileTrapsFeature");
    for (const Ref<SyncedCityUnit>& row : GetAll()) {
        const Unit* unit = row->unit();
        // The city filter applies only while there is a current city; without one, rows of any
        // city pass.
        if (!unit || (city && row->city_id() != city->id()) || row->unit_count() <= 0 || unit->shouldHide())
            continue;
        // Wall units join only while the mobile traps feature is active.
        if (!unit->isAnyBarrackUnit() && !(trapsMarch && unit->location() == Unit::Location::WALL))
            continue;
        const int count = static_cast<int>(row->unit_count());
        const std::string id = std::to_string(unit->id());
        list.units[id] = count;
        list.tiered_units.push_back({.id = id,
                                     .count = count,
                                     .image = unit->march_image(),
                                     .name = unit->text("name"_k),
                                     .tier = unit->tier(),
                                     .type = std::to_string(unit->type()),
                                     .type_name = unit->type_name(),
                                     .location = unit->location()});
    }
    // Highest tier first; units of the same tier keep the order of the synced rows.
    stableSort(list.tiered_units,
               [](const MarchUnitList::Row& a, const MarchUnitList::Row& b) { return a.tier > b.tier; });
    return list;
}

} // namespace veldrane
