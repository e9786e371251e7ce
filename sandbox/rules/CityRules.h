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

/// The level of the player's highest stronghold, or 0 while it has none.
int strongholdLevel(const Call& call, const Player& player);

/// Counts the city's bonuses again from their sources, after one of them changed.
void refreshCityBonuses(Call& call);
/// Ends every truce over the player's city, as a shield breaker that gets through does.
void breakTruces(Call& call);
/// Starts a buff on the city, in place of any that shares a stack with it.
void startBuff(Call& call, const std::string& buffUid, double seconds);

} // namespace veldrane::sandbox
