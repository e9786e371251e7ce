#pragma once

#include "base/Runtime.h"
#include "framework/net/NetRequest.h"

#include <string_view>

namespace veldrane {

/// Posted once, when the game has fully started and its splash has closed.
inline constexpr std::string_view kGameFullyStartedNotification = "GameFullyStarted";

/// What the account switch and the city portal ask of the city, its scene and the start-up, which boot plugs in.
/// Without them the game never counts as started and the player has no portal.
class AccountSwitchHooks : public Singleton<AccountSwitchHooks> {
public:
    virtual ~AccountSwitchHooks() = default;

    virtual bool gameFullyStarted() const { return false; }
    /// Whether the city's bonuses, with its heroes', open the portal for good, or for a trial.
    virtual bool portalUnlocked() const { return false; }
    virtual bool prestigeTrialActive() const { return false; }
    /// Whether the current city may move over to the linked account's.
    virtual bool canPortLinkedCity() const { return false; }
    /// The owner of requests made from the city scene: they are dropped once the scene is gone.
    virtual RequestOwner cityScene() const { return {}; }
    /// Puts the stronghold's congratulation state on or off; false when the scene shows no stronghold.
    virtual bool markStronghold(bool /*on*/) { return false; }
};

} // namespace veldrane
