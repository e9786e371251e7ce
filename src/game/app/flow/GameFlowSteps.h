#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

namespace veldrane {

class GameFlowController;

/// What the game flow asks of the tutorial, the sales and the chests, which boot plugs in. Without them nothing runs.
class GameFlowSteps : public Singleton<GameFlowSteps> {
public:
    virtual ~GameFlowSteps() = default;

    /// Adds to `listeners` the flow's observers of the tutorial's end and of the login sale's close.
    virtual void listen(GameFlowController& /*flow*/, Connections& /*listeners*/) {}

    /// Whether the first-time tutorial started.
    virtual bool startTutorial() { return false; }
    /// Whether a contextual tutorial started.
    virtual bool startContextual() { return false; }
    /// No first-time tutorial is left to play: the contextual ones are fetched.
    virtual void syncContextualTutorials() {}
    virtual void suspendTutorial() {}
    /// The tutorial's play and idle times begin again.
    virtual void restartPlayTime() {}
    /// Whether the tutorial keeps a new player's sale from showing when it completes.
    virtual bool newPlayerSaleDisabled() const { return false; }

    /// The chests that the first City scene fetches and awards.
    virtual void fetchChests() {}
    /// The sales' part of a resume, at once and a moment later.
    virtual void resumeSales() {}
    virtual void resyncChestsAndSales() {}
    virtual void launchDelayedNewPlayerSale(int /*reason*/) {}
    /// Whether a login sale opened.
    virtual bool launchLoginSale() { return false; }
    virtual void showStreakPopup() {}
};

} // namespace veldrane
