#pragma once

#include "sandbox/game/Rules.h"

#include <string_view>

namespace veldrane::sandbox {

/// The stats that one piece of gear of the call's player gives its wearer, as the piece's details show them: its
/// quality's stats (a core's own, refined), a recipe piece's raised by the gear bonuses; then its enchantment's, its
/// gem set's at the highest quality, its gems', its augments' scaled by the augment bonuses, and its star level's.
Value pieceStats(const Call& call, const Value& item);

/// The bonuses of the gear set that the hero's worn pieces complete, each piece counting where the set research of
/// its slot is done: the base set's from five pieces, the full set's as well from seven, each scaled by the set
/// researches and the hero's set bonus. An empty map when the pieces complete no set.
Value wornSetBonuses(const Call& call, int heroId);

/// What the gear that the hero wears adds to its bonuses: every worn piece's stats and the bonuses of the set that the
/// pieces complete. The player of `call` owns the hero.
Value wornGearStats(const Call& call, int heroId);
/// The same for one bonus.
double wornGearValue(const Call& call, int heroId, std::string_view uid);

} // namespace veldrane::sandbox
