#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// The player's hero of that id; refuses the call when there is none.
Value heroOf(const Call& call, int heroId);
/// The player's hero that leads: the active one, else the first.
int activeHeroId(const Player& player);
int activeHeroId(const Call& call);
/// The hero that the call names by `hero_id`, or else the active one.
int requestedHero(const Call& call);
/// Whether the hero is free and at home: neither captured nor dead, and on no march.
bool heroAtHome(const Call& call, const Value& hero);
/// The owner's hero falls into the captor's hands where the captor's army of that id beat it, and stays with that army
/// while it stands there. A hero that is not free is left as it is.
void captureWithArmy(Call& call, Player& captor, int armyId, Player& owner, int heroId);
/// Lets every hero that the player's prisons hold go home to its owner; the player hears of each.
void releaseCaptives(Call& call);

/// The row of that level for the hero's kind: the shared level table's, with the columns that the kind's own experience
/// table holds laid over it. Absent past the last level of the kind.
Value heroLevelRow(const Call& call, int heroId, int level);
/// The row of the level at which the hero stands, held to the last of its kind's levels. Absent for a hero that the
/// player does not have.
Value heroLevelRowNow(const Call& call, int heroId);
/// What the hero's level gives it: the named bonuses of its level's row, with the row's additive bonuses where asked.
Value heroLevelBenefits(const Call& call, int heroId, bool withAdditive = false);
/// What one of the hero's attacks takes off a creature, before bonuses: its level's base creature attack, or its
/// kind's own raw damage where the combat constants say that kinds strike by their own. The level is the hero's,
/// held to the last of its kind's levels.
double heroCreatureAttack(const Call& call, int heroId);
/// Adds experience to one of the player's heroes: it rises level by level, stops at a gated level with the rest held
/// back as carry-over, and stops at the last level.
void giveHeroExperience(Call& call, int heroId, double amount);
/// Lifts a free hero to that level at once, past the gates on the way; refuses a level that it has reached.
void raiseHeroTo(Call& call, int heroId, int level);
/// Uses experience items on the hero that the call names by `hero_id`, or else on the active one.
Value useHeroExperienceItem(Call& call, const Value& item, double count);

/// Whether the crafted item is of the kind that the hero's equipment slot (1 to 7) takes.
bool fitsEquipSlot(const Call& call, const Value& item, int equipSlot);
/// Puts the player's crafted item in that slot of the hero, taking off what the slot held and taking the item off
/// wherever it was worn.
void wearItem(Call& call, int heroId, int equipSlot, int itemSlot);
/// Empties that slot of the hero.
void takeOffItem(Call& call, int heroId, int equipSlot);

} // namespace veldrane::sandbox
