#pragma once

#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// The total of a bonus over the player's `empirebonus`, `citybonus` and `alliancebonus` records and its active
/// hero's.
double bonusValue(const Call& call, std::string_view uid);

/// The same total with the given hero's own bonuses in place of the active hero's; a hero id of 0 takes the active one.
double bonusValue(const Call& call, std::string_view uid, int heroId);

/// The total of a bonus over the player's `empirebonus`, `citybonus` and `alliancebonus` records, without any hero's.
double cityBonusValue(const Call& call, std::string_view uid);

/// Whether the hero's bonuses count: it is neither captured nor dead. Never for a hero id of 0.
bool heroGivesBonuses(const Call& call, int heroId);

/// What a hero adds to a bonus: its own `herobonus` record, the gear it wears and its level; nothing for a hero id of 0
/// or for a captured or dead hero.
double heroBonusValue(const Call& call, std::string_view uid, int heroId);

/// What the kingdom writes into a hero's bonus record beside its skills: what the gear it wears and its level give.
Value heroGrants(const Call& call, int heroId);
/// The share of the hero's bonus record that its gear and its level gave when the record was last written. The kingdom
/// reads them afresh; the record carries them for the client, which shows the hero's bonuses from it.
double recordedGrantValue(const Call& call, int heroId, std::string_view uid);
/// Writes into each hero's bonus record what its gear and its level now give, in place of what they gave, wherever
/// that changed.
void refreshHeroGrants(Call& call);

/// What a force of the call's player gains in battle from one bonus: the player's own, and, when a hero leads it,
/// that hero's and its gear's. Every battle reads its sides' bonuses here; a force without a hero (0) has no hero's.
double forceBonus(const Call& call, std::string_view uid, int heroId);

/// What the client's NamedBonus::ApplyDynamicBonuses gives. Target rows are looked for in the sheets named "…Target".
/// A row that leaves `exactField` blank matches only a blank parameter, as the time and price targets have it.
double applyBonuses(const Call& call, double base, std::string_view target, const BonusParams& params = {},
                    const ExtraBonuses& extras = {}, std::string_view exactField = {});

} // namespace veldrane::sandbox
