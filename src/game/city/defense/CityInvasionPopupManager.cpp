/*
 * Holds back building pointers and one alert until the city scene can show them. Queueing stores
 * the data and calls TryShow, which either shows what is waiting or schedules itself again.
 * Pointers go out before the alert and do not wait for an open alert to close. All of it works on
 * one shared State.
 */
#include "game/city/defense/CityInvasionPopupManager.h"

#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/defense/PopupRetry.h"

namespace veldrane::CityInvasionPopupManager {

namespace {

struct State {
    // Keyed by slot, so a newer building replaces the one that was queued for the same slot.
    std::map<int, Ref<SyncedBuilding>> invaders;
    std::optional<InvasionAlert> waitingAlert;
    Ref<ViewModel> alertPopup;
    PopupRetry retry;
    ScopedTimer nextAlert;
    Lifetime lifetime;

    void shutdown() { lifetime.reset(); }
};

bool isSafeToShow() {
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    return scene && scene->getName() == City::GetSceneName() && scene->isIdling() &&
           (IsShowing() || AppFlow::GetHandlersInControl().empty()) &&
           Popup::Count({"v_city_invasion_indicator.rml", "v_invasion_alert.rml"}) <= 0;
}

void pointAtInvaders(State& state) {
    // The queue is emptied before the loop, so each entry is handled once.
    for (const auto& [slot, building] : std::exchange(state.invaders, {})) {
        if (building->isValid())
            BuildingDocuments::AddBuildingPointer(building, "city_invasion_indicator");
    }
}

/// An alert whose popup is refused goes on waiting.
bool showAlert(State& state) {
    // Taken out of the queue first, and put back below if the popup does not open.
    InvasionAlert alert = *std::exchange(state.waitingAlert, {});
    const auto closed = state.lifetime.guard([&state, onClose = alert.on_close_popup](Arguments) {
        state.alertPopup.reset();
        // An alert that was queued while this one was open gets its turn here. The popup reference
        // is already cleared, so IsShowing no longer blocks it.
        state.nextAlert = make<ZRTimer>(TryShow);
        if (onClose)
            onClose();
    });
    state.alertPopup = PageView::LoadPopup(
        "invasion_alert", {{"reclaimed", alert.reclaimed}, {"on_close_callback", Value::function(closed)}});
    if (IsShowing())
        return true;
    state.waitingAlert = std::move(alert);
    state.retry.schedule(TryShow);
    return false;
}

} // namespace

void QueueInvaders(const std::vector<Ref<SyncedBuilding>>& buildings) {
    State& state = Runtime::get<State>();
    for (const Ref<SyncedBuilding>& building : buildings) {
        if (building->isValid())
            state.invaders[building->slot()] = building;
        else
            state.invaders.erase(building->slot());
    }
    TryShow();
}

void QueueAlert(InvasionAlert alert) {
    Runtime::get<State>().waitingAlert = std::move(alert);
    TryShow();
}

bool TryShow() {
    State& state = Runtime::get<State>();
    const bool isAlertDue = state.waitingAlert && !IsShowing();
    if (state.invaders.empty() && !isAlertDue)
        return false;
    // Drops an earlier retry, since this call does its work or schedules a new one.
    state.retry.cancel();
    if (!isSafeToShow()) {
        state.retry.schedule(TryShow);
        return false;
    }
    pointAtInvaders(state);
    // False also when only pointers were shown.
    return isAlertDue && showAlert(state);
}

bool IsShowing() {
    const Ref<ViewModel>& popup = Runtime::get<State>().alertPopup;
    return popup && popup->hasImpl();
}

} // namespace veldrane::CityInvasionPopupManager
