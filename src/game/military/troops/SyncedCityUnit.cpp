#include "game/military/troops/SyncedCityUnit.h"

#include "game/city/City.h"

namespace veldrane {

void SyncedCityUnit::init() {
    if (const Ref<City> city = City::Get(city_id()))
        city->units[unit_id()] = this;
}

void SyncedCityUnit::_delete() {
    if (const Ref<City> city = City::Get(city_id()))
        city->units.erase(unit_id());
    SyncedData::_delete();
}

} // namespace veldrane
