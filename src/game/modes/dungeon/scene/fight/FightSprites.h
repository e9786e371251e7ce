#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

namespace scenegraph {
class AnimatedSprite;
class Node;
} // namespace scenegraph

/// What the sprites of a fight share: the monster, its hit effects, the chest and the boss's warning.
namespace FightSprites {

/// Frames a second of their animations.
inline constexpr double kFrameRate = 15;
/// How much of its height a sprite standing on the floor line is lifted by, so that its feet rest on it.
inline constexpr double kStandingHeightRatio = 1.05;

/// An animated sprite at that frame rate, scaled alike across and up.
Ref<scenegraph::AnimatedSprite> MakeAnimated(double scale, double frameRate = kFrameRate);
/// The animated sprite of the node's sprite child of that name; none without one.
Ref<scenegraph::AnimatedSprite> AnimatedChild(const Ref<scenegraph::Node>& node, std::string_view name);
/// Plays that animation of the sprite once, from its first frame.
void PlayOnce(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view name);

} // namespace FightSprites
} // namespace veldrane
