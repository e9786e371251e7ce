/*
 * Answers what a city's troops are doing and how many there are. Orders are looked up afresh in
 * the synced records at each call, so nothing here has to be kept up to date.
 * `countAllTroopsWithFilters` brings the parts together: rows at home from `units`, deployed
 * armies, training orders and a conversion, each behind its own flags and under the same filters.
 * The static functions at the end read the current city's hero bonuses to size and permit
 * conversions.
 */
#include "game/city/City.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

// Without a building id, or while the queue feature is inactive, the location alone decides and
// each order passes. Otherwise an order for which no queue is found matches no building.
bool trainsIn(const City& city, const SyncedTraining& order, std::optional<int> buildingId) {
    if (!buildingId || !GameFeatureProvince::isActive(CityBuildingQueue::kFeature))
        return true;
    const Ref<CityBuildingQueue> queue = CityBuildingQueue::GetQueueForAction(city, order);
    return queue && queue->building_id() == buildingId;
}

// With 100 idle, 20 healing and 5 injured, asking for idle and injured gives 105. A row without
// static data is logged and counts as 0, so the rest of the total still adds up.
double countAtHome(const SyncedCityUnit& troops, const Value& filters, TroopKinds include) {
    if (!troops.unit()) {
        log::critical("Trying to grab static data for unit ID %s but doesn't exist.", troops.unit_id());
        return 0;
    }
    if (!Unit::PassesFilters(filters, troops.unit()))
        return 0;
    return (include.idle ? troops.unit_count() : 0) + (include.healing ? troops.in_heal_count() : 0) +
           (include.injured ? troops.injured_count() : 0);
}

double countOrdered(const TroopOrder& order, int unitId, const Value& filters) {
    const Unit* unit = Unit::Get(unitId);
    return unit && Unit::PassesFilters(filters, unit) ? order.count() : 0;
}

} // namespace

std::vector<Ref<SyncedTraining>> City::getTrainInProgress() const {
    return collections::filter_values(SyncedTraining::GetAll(), [this](const Ref<SyncedTraining>& order) {
        return order->city_id() == id() && order->isInProgress();
    });
}

int City::numTrainingInProgress() const {
    return static_cast<int>(getTrainInProgress().size());
}

Ref<SyncedTraining> City::getTrainInProgressAtLocation(int location) const {
    const std::vector<Ref<SyncedTraining>> orders = getTrainInProgress();
    const auto* found = collections::findIf(
        orders, [location](const Ref<SyncedTraining>& order) { return order->location() == location; });
    return found ? *found : nullptr;
}

// With no location given, the hospital is meant. An order at another location, or one no longer in
// progress, gives null.
Ref<SyncedHealing> City::getHealInProgress(std::optional<int> location) const {
    const Ref<SyncedHealing> order = SyncedHealing::Get(id());
    const bool isThere = order && order->location() == location.value_or(Unit::LocationId::HOSPITAL);
    return isThere && order->isInProgress() ? order : nullptr;
}

// The look-up and the troop counts below answer for the player's current city, whichever city they are asked of.
Ref<SyncedData> City::getTrainOrHealAtLocation(int location, std::optional<int> buildingId) const {
    const Ref<City> city = current();
    if (!city)
        return nullptr;
    // Training comes first, so healing is reported only when no training order matched;
    // `buildingId` is not applied to healing.
    for (const Ref<SyncedTraining>& order : city->getTrainInProgress()) {
        if (order->location() == location && trainsIn(*city, *order, buildingId))
            return order;
    }
    return city->getHealInProgress(location);
}

// An order that ends exactly now is no longer counted.
int City::numCraftingInProgress() const {
    return collections::count_if(SyncedCrafting::GetAll(), [this](const Ref<SyncedCrafting>& order) {
        return order->city() == id() && order->ends() > serverTime();
    });
}

// An empty location lets each row through, even one without static data; a named location drops
// such rows.
std::vector<Ref<SyncedCityUnit>> City::allUnits(std::string_view location) const {
    return collections::filter_values(collections::values(units), [location](const Ref<SyncedCityUnit>& troops) {
        return location.empty() || (troops->unit() && troops->unit()->location() == location);
    });
}

double City::countForAllUnit(std::string_view location) const {
    return collections::sum(allUnits(location), &SyncedCityUnit::unit_count);
}

double City::countForUnit(int unitId) const {
    const Ref<SyncedCityUnit> troops = getSyncedCityUnitById(unitId);
    return troops ? troops->unit_count() : 0;
}

double City::countForInjuredUnit(int unitId) const {
    const Ref<SyncedCityUnit> troops = getSyncedCityUnitById(unitId);
    return troops ? troops->injured_count() : 0;
}

Ref<SyncedCityUnit> City::getSyncedCityUnitById(int unitId) const {
    return collections::valueOr(units, unitId);
}

double City::getInTrainingUnitCount(const Value& filters) const {
    const Ref<City> city = current();
    if (!city)
        return 0;
    return collections::sum(city->getTrainInProgress(), [&](const Ref<SyncedTraining>& order) {
        return countOrdered(*order, order->unit_id(), filters);
    });
}

double City::countAllTroopsWithFilters(const Value& filters, TroopKinds include) const {
    const Ref<City> city = current();
    if (!city)
        return 0;
    double total = 0;
    for (const auto& [unitId, troops] : city->units)
        total += countAtHome(*troops, filters, include);
    if (include.deployed)
        total += ArmyUnit::CountAllOwned(filters);
    if (include.training)
        total += getInTrainingUnitCount(filters);
    // A conversion is counted as the unit it produces, so the filters are tested against the
    // target unit, not the source.
    const Ref<ConvertingOrder> order = include.converting ? ConvertingOrder::GetConvertInProgress(city->id()) : nullptr;
    if (order)
        total += countOrdered(*order, order->dst_unit_id(), filters);
    return total;
}

// A base size of 333 with a percentage bonus of 0.15 gives 382.95, rounded down to 382.
double City::GetConvertSize() {
    const Ref<City> city = current();
    return std::floor((1 + city->getHeroBonus("convert_size_percentage")) * city->getHeroBonus("convert_size"));
}

bool City::IsTierConvertBonusActive(const Unit& from, const Unit& to) {
    return current()->getHeroBonus(ConvertingOrder::FormattedTierBonusName(from, to)) > 0;
}

// Units of one subtype need no bonus. Between subtypes a bonus named for either direction is
// enough, whereas the tier bonus is looked up only from `from` to `to`.
bool City::IsSubTypeConvertBonusActive(const Unit& from, const Unit& to) {
    return from.sub_type() == to.sub_type() ||
           current()->getHeroBonus(ConvertingOrder::FormattedSubtypeBonusName(from, to)) > 0 ||
           current()->getHeroBonus(ConvertingOrder::FormattedSubtypeBonusName(to, from)) > 0;
}

bool City::IsConvertBonusActive(const Unit& from, const Unit& to) {
    return IsTierConvertBonusActive(from, to) && IsSubTypeConvertBonusActive(from, to);
}

} // namespace veldrane
