/*
 * Advances a stored offset by one step per call and places the hand's sprite there, if it has one.
 */
#include "game/scene/HandBob.h"

#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {

void HandBob::advance(scenegraph::SpriteNode& hand) {
    _at += _step * _direction;
    // With step 2 and bound 5 the offset goes 2, 4, 6, and then back to 4.
    if (std::abs(_at) >= _bound)
        _direction = -_direction;
    if (const Ref<scenegraph::Sprite> sprite = hand.getSprite())
        sprite->setPosition({0, _at, 0});
}

} // namespace veldrane
