#pragma once

#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

/// A figure of two animated sprites that play in step, so that its clothing can be tinted apart from its skin.
class DressedFigure final : public scenegraph::Node {
public:
    DressedFigure(double framesPerSecond, bool hasClothing = true);

    /// The clothing's file has the body's name with "_clothing" before the ending.
    void addAnimation(const std::string& name, std::string_view bodyFile);
    void play(std::string_view name, int startFrame = 0, bool loop = true);
    void setFlipped(bool flipped);
    void setTints(const ColorB& bodyTint, const ColorB& clothingTint);

    const Ref<scenegraph::AnimatedSprite> body;
    /// May be empty.
    const Ref<scenegraph::AnimatedSprite> clothing;

private:
    template <class F> void forEachSprite(F action);
};

} // namespace veldrane
