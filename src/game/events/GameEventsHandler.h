#pragma once

#include "base/Value.h"

/// Where a change of an event reaches the heads-up display, and where the server's payout lands.
namespace veldrane::GameEventsHandler {

/// Shows the game-event piece of the HUD again, then the event icon; nothing before the HUD exists.
void onShowGameEvent();
/// The same for a solo event, which leaves the icon alone.
void onShowGameEventSolo();
/// Opens the prizes of a payout, after the casino's spin when one is running.
void onPayoutRte(const Value& payload);

} // namespace veldrane::GameEventsHandler
