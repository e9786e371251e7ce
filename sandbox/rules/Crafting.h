#pragma once

#include "sandbox/game/Rules.h"

#include <string>
#include <string_view>

namespace veldrane::sandbox {

/// Charges resources and the player's items apart: uids of items begin with "pi_".
void payCosts(Call& call, const Value& costs);
/// The fields of a piece of gear as it leaves the workshop: no stars, enchantment or gems, worn by no hero, and when it
/// falls apart (0 for never).
Value freshGear(double selfDestructsAt);
/// The player's finished crafted item in that slot; refuses the call when there is none.
Value craftItemOf(const Call& call, const std::string& slot);
/// The recipe or core that a crafted item was made from; absent when the sheet lacks it.
Value craftDefinitionOf(const Call& call, const Value& item);
/// The slot kind that a crafted item is worn on, in lower case: "helm", "armor", "feet", "weapon" or "accessory".
std::string gearTypeOf(const Call& call, const Value& item);
/// The player's stock of a craftable (a material, gem, core or piece), by the definition's id.
double craftStock(const Call& call, const Value& id);
void setCraftStock(Call& call, const Value& id, double count);
/// The definition of a craftable that the player keeps in stock (a material, gem, piece, core or banner) by its uid;
/// absent for anything else.
Value stockedCraftable(const Call& call, std::string_view uid);
/// The uid of the same craftable at another quality: its trailing digits give way to the quality.
std::string qualityUid(std::string_view uid, int quality);
/// A finished piece of gear made from a recipe at a quality (kept within the qualities there are), put in the first
/// free gear slot; refuses the call when every slot is taken. Answers the slot.
int giveGear(Call& call, const Value& recipe, int quality);
/// Takes seconds off the forge's running job, finishing it when none are left; refuses the call when nothing is being
/// forged.
void speedUpCrafting(Call& call, double seconds);
/// Whether the forge's running job takes the cores' speed-ups rather than the gear's; refuses when nothing is forged.
bool craftingTakesCoreSpeedups(const Call& call);
/// The player's dice for crafting: a number from 0 up to 1.
double craftDice(Call& call);

/// Gem sockets and gear buffs.
void addGearRules(Rules& rules);
/// Combining four craftables into one of the next quality, forging core gear, and potions.
void addForgeRules(Rules& rules);

} // namespace veldrane::sandbox
