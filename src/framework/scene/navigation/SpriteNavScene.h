#pragma once

#include "framework/scene/SpriteScene.h"
#include "framework/scene/navigation/UINavStackScene.h"

namespace veldrane {

/// A document stack over a sprite world, which stays on screen when the stack runs empty.
class SpriteNavScene : public WithSpriteLayers<UINavStackScene> {
public:
    using WithSpriteLayers::WithSpriteLayers;
};

} // namespace veldrane
