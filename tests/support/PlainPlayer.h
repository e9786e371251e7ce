#pragma once

#include "base/Value.h"

/// Plays the server for the player's empire and city. These need a `TestClient({.game = true})`.
namespace veldrane {

/// User 1 with 1,000 of the premium currency, an empire at home in province 1, and city 1, which stands there and holds
/// that much of every resource. It has no buildings, and so neither income nor storage.
void syncPlainPlayer(double ofEachResource = 10'000);

/// In whole units.
void syncResource(std::string_view currencyUid, double amount);
/// `syncBuilding(1, "building_u_stronghold", 3, {{"action", "upgrade"}, {"ends", ends}})`.
void syncBuilding(int slot, std::string_view uid, int level, const Value& moreFields = {});
/// Replaces all of the city's own bonuses.
void syncCityBonuses(const Value& bonuses);

} // namespace veldrane
