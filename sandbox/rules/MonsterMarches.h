#pragma once

#include "sandbox/game/Rules.h"

#include <string>
#include <vector>

namespace veldrane::sandbox {

/// The monster kinds (toggle ids) that the call's `monster_ids` send along with a march of that type; refuses a
/// monster that the city lacks or that is out already, a type that takes none, and more monster marches than the
/// city's bonus allows.
std::vector<int> monstersForMarch(Call& call, const std::string& type);
/// The monsters go with the army.
void sendMonsters(Call& call, const std::vector<int>& toggleIds, int armyId);
/// The monsters that went with the army are at home again.
void bringMonstersHome(Player& owner, int armyId);

} // namespace veldrane::sandbox
