/*
 * Compares the invaded slots with those of the previous pass whenever a building or the city
 * changes. Differences go to the popup manager as a list of buildings, and a change of the city's
 * overall state goes there as an alert. The remembered slots and state are what keep repeated
 * updates from reporting the same thing twice.
 */
#include "game/city/defense/CityInvasionWatcher.h"

#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/defense/CityInvasionPopupManager.h"

namespace veldrane {

namespace {

bool holdsInvader(const SyncedBuilding& building) {
    const Building* kind = building.getBuilding();
    return kind && kind->isInvader() && building.isValid();
}

} // namespace

CityInvasionWatcher::CityInvasionWatcher() {
    _connections.push_back(SyncedBuilding::_addClassListener([this] { update(); }));
    _connections.push_back(City::_addClassListener([this] { update(); }));
}

void CityInvasionWatcher::update() {
    const Ref<City> city = City::current();
    if (!city)
        return;
    std::vector<Ref<SyncedBuilding>> changed;
    std::set<int> invaded;
    for (const auto& [slot, building] : city->allBuildings()) {
        if (!holdsInvader(*building))
            continue;
        invaded.insert(slot);
        // If slots 3 and 5 were known and 5 and 8 are invaded now, 8 is added here and 5 is left
        // alone.
        if (!_invadedSlots.contains(slot))
            changed.push_back(building);
    }
    // A slot that invaders left takes its pointer out of the queue.
    for (const int slot : _invadedSlots) {
        if (!invaded.contains(slot))
            if (const Ref<SyncedBuilding> left = city->getBuildingAtSlot(slot))
                changed.push_back(left);
    }
    _invadedSlots = std::move(invaded);
    if (!changed.empty())
        CityInvasionPopupManager::QueueInvaders(changed);

    const bool isInvaded = city->isInvaded() && !_invadedSlots.empty();
    // A first pass over a city that is already invaded does raise the alert, since an absent state
    // counts as not invaded.
    const bool wasInvaded = std::exchange(_wasInvaded, isInvaded).value_or(false);
    if (isInvaded != wasInvaded)
        CityInvasionPopupManager::QueueAlert({.reclaimed = !isInvaded, .on_close_popup = {}});
}

} // namespace veldrane
