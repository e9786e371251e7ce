#pragma once

#include "base/Value.h"
#include "game/app/flow/AppFlow.h"

namespace veldrane {

class SyncedBuilding;

struct InvasionAlert {
    /// Passed on to the alert's view.
    Value reclaimed;
    std::function<void()> on_close_popup;
};

/// Points at the buildings that invaders hold, and shows the invasion alert, once the city scene is undisturbed.
namespace CityInvasionPopupManager {

/// A building that is no longer valid takes its slot out of the queue.
void QueueInvaders(const std::vector<Ref<SyncedBuilding>>& buildings);
/// Takes the place of an alert that is waiting, and follows one that is open.
void QueueAlert(InvasionAlert alert);
/// Returns whether it opened the alert. If now is a bad time, it tries again later by itself.
bool TryShow();
bool IsShowing();

} // namespace CityInvasionPopupManager

/// Gives the alert its turn in the application's flow.
class CityInvasionFlowHandler final : public FlowHandler {
public:
    std::string_view name() const override { return "cityinvasion"; }
    bool hasControl() const override { return CityInvasionPopupManager::IsShowing(); }
    bool transition() override { return CityInvasionPopupManager::TryShow(); }
};

} // namespace veldrane
