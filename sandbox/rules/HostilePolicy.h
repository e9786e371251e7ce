#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string>

namespace veldrane::sandbox {

/// How long a new player's shield keeps every hostile act off its city, from the player's first start.
inline constexpr double kNewPlayerShield = 3 * 24 * 3600;

/// Every act that one player aims at what is another's. The kingdom asks the one policy below when the act is sent
/// and again when it lands, so that a target that joined the actor's alliance or raised a truce on the way is spared.
enum class HostileAct {
    /// An army's attack: on a city, or on an army in the field (a camp, gatherers).
    Attack,
    Scout,
    /// A rally's war on a city.
    Rally,
    /// A missile that strikes troops or takes items.
    Missile,
    /// A missile that breaks truces up to its tier.
    ShieldBreaker,
    /// A missile that brings items: it harms no one, and falls on anyone but its launcher.
    Blessing,
    /// A battle mark pinned on a city for the alliance to see.
    BattleMark,
};

struct HostileAim {
    HostileAct act = HostileAct::Attack;
    /// At an army of the target's in the field rather than at its city: no shield covers it there.
    bool atArmy = false;
    /// For a shield breaker: the highest truce tier that it breaks.
    double breaksTier = 0;
};

/// Why the call's player may not aim that act at that player now: the text key that the client shows for it, or
/// nothing when it may. No act falls on the player's own; no hostile act on a member of the same alliance; no
/// hostile act but a battle mark on a city under a new player's shield (on a client, from its first start) or under a
/// truce, which a shield breaker of a high enough tier alone gets through.
std::optional<std::string> hostileActRefused(const Call& call, const Player& target, const HostileAim& aim);
/// An army's attack on that player's city.
std::optional<std::string> hostileActRefused(const Call& call, const Player& target);
/// The same for whatever stands on a world tile: the city or the army of the player who holds it. A tile that no
/// player holds, or whose holder is gone, refuses nothing here.
std::optional<std::string> hostileActRefusedAt(const Call& call, const Value& tile, HostileAim aim);
/// Refuse the call with the policy's reason, if it has one.
void requireHostileAct(const Call& call, const Player& target, const HostileAim& aim);
void requireHostileActAt(const Call& call, const Value& tile, const HostileAim& aim);

/// The tier of every truce that the kingdom's buffs raise: the first, which any shield breaker gets through.
inline constexpr double kTruceTier = 1;
/// The tier of a new player's shield: above every shield breaker's.
inline constexpr double kNewPlayerShieldTier = 100;
/// The tier of the truce over that player's city now: 0 without one.
double truceTierOf(const Call& call, const Player& target);
/// The tier of the shield over that player's city now, a new player's or a truce, as the city's tile shows it: 0
/// without one.
double shieldTierOf(const Call& call, const Player& target);
/// Whether a new player's shield covers that player's city now. The kingdom's bots stand from its making: only a
/// player who comes by client starts under one.
bool underNewPlayerShield(const Call& call, const Player& target);

/// Whether a bot may aim an act at that player (an attack, a raid): at a client only where the kingdom's settings
/// allow it, and at no one whom the policy spares from an attack.
bool botMayActOn(const Call& call, const Player& target);

} // namespace veldrane::sandbox
