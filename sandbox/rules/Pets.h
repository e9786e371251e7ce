#pragma once

#include "sandbox/game/Rules.h"

/// The pets that a player keeps: monsters caught in the explorer dungeon, held in as many slots as the player's
/// alliance gives by its bonus "monster_storage". A player outside an alliance has no slot.
namespace veldrane::sandbox::Pets {

inline const std::string kPetClass = "EmpirePetMonster";

/// The slots of the player's alliance; 0 outside one.
int slots(Call& call);
/// The pets that the player keeps.
int kept(const Call& call);
/// Whether one more pet finds a slot beside those kept and the `waiting` ones not yet kept or let go.
bool hasRoom(Call& call, int waiting);
/// Puts a pet of that kind in a free slot; refused when there is none.
void keep(Call& call, int petTypeId);

} // namespace veldrane::sandbox::Pets
