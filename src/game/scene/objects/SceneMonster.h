#pragma once

#include "game/scene/objects/SceneCharacter.h"

namespace veldrane {

/// A monster on the stage of an object scene, for records whose key begins with "monster_".
class SceneMonster final : public SceneCharacter {
public:
    /// Plays its definition's `anim_take_hit` once, from the start.
    void attacked();
    void playEffect(int actionType) override;
};

} // namespace veldrane
