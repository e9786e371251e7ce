#pragma once

#include "game/military/marches/maths/MarchTypes.h"

#include <optional>
#include <string>

/// How marches are drawn on the map, by type.
namespace veldrane::WorldMapArmyGlobals {

enum class AnimationActions { WALK, ATTACK };

/// The asset of a march type and its animation; either may be a pattern with "%s" for the gender word, or with
/// "${gender}" and "${prefix}".
struct AnimTable {
    /// None for a type that has no asset of its own.
    std::optional<std::string> baseModel;
    std::string anim;
};

/// For the march type, or the hero march types, the army's animation attribute and whether it is an invader's.
AnimTable GetAnimTable(std::string_view type, std::string_view animAttrib = {}, bool isInvader = false);
/// For a hero march type; none for the others.
std::optional<AnimationActions> GetActionFromArmyType(std::string_view type);

} // namespace veldrane::WorldMapArmyGlobals
