#pragma once

#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/Sprite.h"

namespace veldrane::scenegraph {

/// Turns a picture to face the camera.
struct Billboard {
    Vector3f worldOffset = {};
    /// The size in world units at which to show it, whatever the node's scale.
    std::optional<SizeF> dimensions = {};
};

/// Shows a sprite, an animated sprite or a composite sprite.
class SpriteNode final : public Node {
public:
    explicit SpriteNode(Ref<Drawable> sprite = {}) { setSprite(std::move(sprite)); }

    void setSprite(Ref<Drawable> sprite);
    /// What is shown, if it is a `T`.
    template <class T = Sprite> Ref<T> getSprite() const { return _sprite.as<T>(); }
    void setBillboard(std::optional<Billboard> billboard);

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override;
    Bounds contentBounds() const override;
    bool flattenContent(const Matrix4f& local, FlatQuad& flat) const override;
    Matrix4f facing(const Camera& camera, const Matrix4f& world) const;

    Ref<Drawable> _sprite;
    std::optional<Billboard> _billboard;
    Connection _changed;
};

} // namespace veldrane::scenegraph
