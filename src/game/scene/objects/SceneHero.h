#pragma once

#include "game/scene/objects/SceneCharacter.h"

namespace veldrane {

/// A hero on the stage of an object scene, for records whose key begins with "hero_".
class SceneHero final : public SceneCharacter {};

} // namespace veldrane
