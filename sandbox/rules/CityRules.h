#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string>

namespace veldrane::sandbox {

/// The key of the player's one city, and the first part of the keys of all that is in it.
inline const std::string kCityKey = "1";

/// These three know the city's resources and the premium currency. Amounts are whole units by currency uid.
double balanceOf(Call& call, const std::string& uid);
void credit(Call& call, const Value& amounts);
/// Refuses the call when the player lacks any of it.
void charge(Call& call, const Value& costs);
/// Brings the balances up to now at the rates that held so far. Call it before a change that alters the rates, such
/// as the troops that eat.
void settleBalances(Call& call);

/// Refuses a call whose `city_id` names a city that is not the player's own.
void requireOwnCity(const Call& call);

/// How long a new player's shield keeps the bots' acts off its city, from the player's first start.
inline constexpr double kNewPlayerShield = 3 * 24 * 3600;

/// Why the call's player may not aim a hostile act (an attack, a scout, a rally) at that player's city now: the text
/// key that refuses it, or nothing when it may. Members of one alliance spare each other, and a new player's shield
/// (on a client, from its first start) or a truce keeps every act off the city.
std::optional<std::string> hostileActRefused(const Call& call, const Player& target);

/// Whether a bot may aim an act at that player (an attack, a raid): at a client only where the kingdom's settings
/// allow it, and at no one whom `hostileActRefused` spares.
bool botMayActOn(const Call& call, const Player& target);

/// The level of the player's highest stronghold, or 0 while it has none.
int strongholdLevel(const Call& call, const Player& player);

/// Counts the city's bonuses again from their sources, after one of them changed.
void refreshCityBonuses(Call& call);
/// Starts a buff on the city, in place of any that shares a stack with it.
void startBuff(Call& call, const std::string& buffUid, double seconds);

} // namespace veldrane::sandbox
