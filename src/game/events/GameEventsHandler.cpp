/*
 * Passes event changes on to the HUD delegate and payouts to the prize popup, holding a payout
 * back while the casino spins.
 */
#include "game/events/GameEventsHandler.h"

#include "game/events/GameEvents.h"
#include "game/hud/GameAppDelegate.h"
#include "game/modes/attractions/EmpireCas.h"

namespace veldrane::GameEventsHandler {

void onShowGameEvent() {
    GameAppDelegate* delegate = GameAppDelegate::Existing();
    if (!delegate)
        return;
    delegate->showGameEvent();
    GameEvents::showEventIcons();
}

void onShowGameEventSolo() {
    if (GameAppDelegate* delegate = GameAppDelegate::Existing())
        delegate->showGameEvent();
}

void onPayoutRte(const Value& payload) {
    if (EmpireCas::IsSpinning()) {
        // The payload is captured by copy because the callback can run after the caller's
        // reference has gone.
        EmpireCas::RunAfterSpinningStop([payload] { GameEvents::ShowPayoutPopup(payload); });
        return;
    }
    GameEvents::ShowPayoutPopup(payload);
}

} // namespace veldrane::GameEventsHandler
