/*
 * Builds animated sprites, finds them again by child name and plays them through once; a missing
 * node, child or sprite ends the call quietly.
 */
#include "game/modes/dungeon/scene/fight/FightSprites.h"

#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane::FightSprites {

Ref<scenegraph::AnimatedSprite> MakeAnimated(double scale, double frameRate) {
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(frameRate);
    sprite->setScale({scale, scale, 1});
    return sprite;
}

Ref<scenegraph::AnimatedSprite> AnimatedChild(const Ref<scenegraph::Node>& node, std::string_view name) {
    if (!node)
        return nullptr;
    // The child must be a sprite node and its sprite an animated one.
    const Ref<scenegraph::SpriteNode> child = node->getChildByName(name).as<scenegraph::SpriteNode>();
    return child ? child->getSprite().as<scenegraph::AnimatedSprite>() : nullptr;
}

void PlayOnce(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view name) {
    if (!sprite)
        return;
    // Looping is off before the animation starts.
    sprite->setLoop(false);
    sprite->play(name);
}

} // namespace veldrane::FightSprites
