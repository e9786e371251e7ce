#pragma once

#include "sandbox/game/Rules.h"

#include <optional>

namespace veldrane::sandbox {

/// Makes the hero's learned skills those that the gear preset of that slot keeps; false, changing nothing, when it
/// keeps none.
bool learnGearPresetSkills(Call& call, int heroId, int presetSlot);
/// Takes the skills of one tree (a skill category's type id), or of every tree, out of the gear preset of that slot,
/// with the points assigned to them.
void clearGearPresetSkills(Call& call, int heroId, int presetSlot, std::optional<int> typeId);

} // namespace veldrane::sandbox
