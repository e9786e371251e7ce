#pragma once

#include "game/scene/QelvaneScene.h"

namespace veldrane {

namespace scenegraph {
class AnimatedSprite;
class Sprite;
class TextNode;
} // namespace scenegraph

/// The measures that the mode scenes lay themselves out by. They are fixed when the first is asked for.
SizeF getScreenSize();
double getScreenScale();
double getContentScale();

/// The base of the mode scenes, which show a monster or a room under a perspective camera and the bottom bar only.
class MonsterScene : public QelvaneScene, public CloseOnExitScene {
public:
    explicit MonsterScene(std::string name = "Monster");

    /// Alphas run from 0 to 255.
    static void SetSpriteAlpha(const Ref<scenegraph::Sprite>& sprite, double alpha);
    static void SetTextAlpha(const Ref<scenegraph::TextNode>& text, double alpha);
    /// Changes the sprites and texts at the leaves below the node, and never the node itself.
    static void setNodeAlpha(const Ref<scenegraph::Node>& node, double alpha);
    /// Plays the named animation from its first frame; nothing without the sprite or the animation.
    void setSpriteAnimation(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view animation, bool loop) const;

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;

    /// True from the begin to the end; late callbacks check it.
    bool opened = false;

protected:
    /// Their ratio is the camera's aspect.
    double width = 50;
    double height = 50;
    /// There from load to unload.
    Ref<scenegraph::ParticleContext> cxt;
};

} // namespace veldrane
