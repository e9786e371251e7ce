#pragma once

#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// The total of a bonus over the player's `empirebonus`, `citybonus` and `alliancebonus` records and its active
/// hero's.
double bonusValue(const Call& call, std::string_view uid);

/// The same total with the given hero's own bonuses in place of the active hero's; a hero id of 0 takes the active one.
double bonusValue(const Call& call, std::string_view uid, int heroId);

/// What the pieces of gear that the hero wears add to a bonus: a recipe piece's stats for its quality (a core's own
/// stats), its enchantment's, its star level's and its gems'. The player of `call` owns the hero.
double wornGearValue(const Call& call, int heroId, std::string_view uid);

/// What the client's NamedBonus::ApplyDynamicBonuses gives. Target rows are looked for in the sheets named "…Target".
/// A row that leaves `exactField` blank matches only a blank parameter, as the time and price targets have it.
double applyBonuses(const Call& call, double base, std::string_view target, const BonusParams& params = {},
                    const ExtraBonuses& extras = {}, std::string_view exactField = {});

} // namespace veldrane::sandbox
