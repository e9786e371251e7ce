/*
 * Keeps the synced troop rows of the cities, answers questions about their counts, predicts
 * changes ahead of the server and lists the units that can march. Each row links itself into its
 * city's unit map when it is set up and leaves it on deletion. The counting methods share helpers
 * that take a member function pointer, so one loop serves several counters and unit kinds.
 */
#include "game/military/troops/SyncedCityUnit.h"

#include "base/Sort.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"

namespace veldrane {

namespace {

// An empty location accepts every row, even one without a static unit; a named location needs the
// unit to compare with.
bool isAt(const SyncedCityUnit& troops, std::string_view location) {
    return location.empty() || (troops.unit() && troops.unit()->location() == location);
}

double sumAt(std::string_view location, double (SyncedCityUnit::*count)() const) {
    double total = 0;
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll()) {
        if (isAt(*troops, location))
            total += (*troops.*count)();
    }
    return total;
}

bool hasCasualties(bool (Unit::*kind)() const) {
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll()) {
        // Troops being healed count as casualties just like those still waiting.
        if (troops->unit() && (troops->unit()->*kind)() && (troops->injured_count() > 0 || troops->in_heal_count() > 0))
            return true;
    }
    return false;
}

// The count is passed in because it belongs to the synced row, while the rest is static data of
// the unit.
Value rowOf(const Unit& unit, double count) {
    return Value{{"id", unit.id()},
                 {"image", unit.march_image()},
                 {"count", count},
                 {"name", unit.getName()},
                 {"tier", unit.tier()},
                 {"type", unit.type()},
                 {"load", unit.load()},
                 {"type_name", unit.type_name()},
                 {"location", unit.location()},
                 {"priority", unit.priority()}};
}

} // namespace

void SyncedCityUnit::init() {
    _unit = Unit::Get(_unitId);
    // The city may not be known yet; the row then stays out of its unit map.
    if (const Ref<City> city = City::Get(city_id()))
        city->units[unit_id()] = this;
}

void SyncedCityUnit::_delete() {
    // The link is removed before the base class deletes the row, so that the city does not keep an
    // entry for it.
    if (const Ref<City> city = City::Get(city_id()))
        city->units.erase(unit_id());
    SyncedData::_delete();
}

// Adds to the existing count, so 100 units and a count of 20 are expected to be 120. If the city
// has no such row yet, one is expected under the same key, with the casualty counters at 0.
Expectation SyncedCityUnit::ExpectUnits(int cityId, int unitId, double count) {
    const std::string key = MakeKey(cityId, unitId);
    if (const Ref<SyncedCityUnit> troops = Get(key))
        return troops->_expect({{"unit_count", troops->unit_count() + count}});
    return _expectByKey(key, {{"unit_count", count}, {"injured_count", 0}, {"in_heal_count", 0}});
}

void SyncedCityUnit::ExpectHealed(int cityId, int location) {
    Value expected = Value::map();
    for (const Ref<SyncedCityUnit>& troops : GetAll()) {
        const Unit* unit = troops->unit();
        if (troops->city_id() != cityId || !unit)
            continue;
        // The wall heals wall units and the hospital heals barracks units; any other location
        // matches nothing and leaves the expected set empty.
        const bool matches = (location == Unit::LocationId::WALL && unit->isWallUnit()) ||
                             (location == Unit::LocationId::HOSPITAL && unit->isAnyBarrackUnit());
        // A row with 100 units and 30 in healing is expected to have 130 and 0. The injured who
        // are not in healing stay as they are.
        if (matches)
            expected.set(troops->key(),
                         {{"unit_count", troops->unit_count() + troops->in_heal_count()}, {"in_heal_count", 0}});
    }
    // All rows are handed over together, after the loop over them has ended.
    _expectAllByKeys(expected);
}

bool SyncedCityUnit::hasInHospitalUnit() {
    return hasCasualties(&Unit::isAnyBarrackUnit);
}

bool SyncedCityUnit::hasInWallUnit() {
    return hasCasualties(&Unit::isWallUnit);
}

double SyncedCityUnit::countForAllUnit(std::string_view location) {
    return sumAt(location, &SyncedCityUnit::unit_count);
}

double SyncedCityUnit::countForAllInjuredUnit(std::string_view location) {
    return sumAt(location, &SyncedCityUnit::injured_count);
}

double SyncedCityUnit::countForAllInHealUnit(std::string_view location) {
    return sumAt(location, &SyncedCityUnit::in_heal_count);
}

MarchableUnits SyncedCityUnit::buildUnitList(bool addBeasts, bool forGathering) {
    const bool trapsMarch = GameFeatureProvince::isActive("MobileTrapsFeature");
    MarchableUnits list;
    for (const Ref<SyncedCityUnit>& troops : GetAll()) {
        const Unit* unit = Unit::Get(troops->unit_id());
        // Traps pass only while the mobile traps feature is active; hidden units and rows with
        // nothing at home are left out.
        if (!unit || !(unit->isAnyBarrackUnit() || (trapsMarch && unit->isWallUnit())) || troops->unit_count() <= 0 ||
            unit->shouldHide())
            continue;
        list.units[unit->id()] = troops->unit_count();
        list.tiered_units.push_back(rowOf(*unit, troops->unit_count()));
    }
    if (addBeasts) {
        SyncedBeastUnit::BeastList beasts = SyncedBeastUnit::buildBeastList();
        // A beast whose id is already in the map replaces that count.
        for (const auto& [id, count] : beasts.beasts)
            list.units[id] = count;
        // The beasts are copied into the common list first, because the next line moves them away.
        // Swapping the two would add nothing here.
        list.tiered_units.insert(list.tiered_units.end(), beasts.tiered_beasts.begin(), beasts.tiered_beasts.end());
        list.tiered_beasts = std::move(beasts.tiered_beasts);
    }
    // Sorting comes after the beasts are added, so they are ranked among the troops. The separate
    // beast list keeps the order in which it was built.
    const auto order = forGathering ? &Unit::ResourceLoadSort : &Unit::GeneralSort;
    stableSort(list.tiered_units, [order](const Value& a, const Value& b) { return order(Fields(a), Fields(b)); });
    return list;
}

} // namespace veldrane
