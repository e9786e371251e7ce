/*
 * Connects the timer bar's hooks to its document and to the city's troops, where the first user
 * starts the class listener and the last one stops it.
 */
#include "game/city/timers/CityTimerVariant.h"

#include "base/Runtime.h"
#include "game/app/utils/ElementUtils.h"
#include "game/city/timers/Timer.h"
#include "game/military/troops/SyncedCityUnit.h"

namespace veldrane::CityTimerVariant {

namespace {

struct UnitListener {
    int users = 0;
    Connection connection;
};

} // namespace

void onLoad(UIDocument& document) {
    GameUtils::setOnclick(&document, "trap_button", document.GetScope()["trapButtonClicked"_k]);
}

void addSyncedCityUnitListener() {
    // An unpaired removal would leave the count at -1, and the next call here would only reach 0
    // and connect nothing.
    if (auto& listener = Runtime::get<UnitListener>(); ++listener.users == 1)
        listener.connection = SyncedCityUnit::_addClassListener(Timer::updateIdleBar);
}

void removeSyncedCityUnitListener() {
    if (auto* listener = Runtime::find<UnitListener>(); listener && --listener->users == 0)
        listener->connection.disconnect();
}

} // namespace veldrane::CityTimerVariant
