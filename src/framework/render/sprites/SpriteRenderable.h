#pragma once

#include "base/math/Color.h"
#include "base/math/Quaternion.h"
#include "base/math/Size.h"
#include "framework/render/camera/CameraRoles.h"
#include "framework/render/sprites/BasicSpriteSceneNodeRenderable.h"

#include <memory>

namespace veldrane {

namespace scenegraph {
class Sprite;
}

/// The line along which a `SpriteLinkRenderable` is stretched.
struct SpriteLink {
    enum class Orientation { Horizontal, Vertical };

    Vector3f from = {};
    Vector3f to = {};
    double width = 0;
    Orientation texture_orientation = Orientation::Horizontal;
};

struct SpriteProps {
    std::string id = {};
    std::string automation_id = {};
    std::optional<Vector3f> world_top = {};
    std::optional<Vector3f> world_left = {};
    /// For a link, the middle of its line by default.
    std::optional<Vector3f> world_center = {};
    std::optional<std::string> texture = {};
    double sort_order = 0;
    std::optional<SizeF> dimensions = {};
    std::optional<Vector3f> scale = {};
    std::optional<Quaternion> rotation = {};
    std::optional<ColorB> tint = {};
    bool visible = true;
    SpriteLink link = {};
    std::function<void()> on_cursor_press = {};
};

/// One sprite. A change of its properties shows at the next UPDATE.
class SpriteRenderable : public BasicSpriteSceneNodeRenderable, public Showable {
public:
    /// A placeholder shares its properties with the sprite that it borrows.
    using SharedProps = std::shared_ptr<SpriteProps>;

    explicit SpriteRenderable(SpriteProps look) : SpriteRenderable(std::make_shared<SpriteProps>(std::move(look))) {}
    explicit SpriteRenderable(SharedProps look)
        : BasicSpriteSceneNodeRenderable(RenderableProps::Of(*look), {}, look->on_cursor_press),
          _spriteProps(std::move(look)) {}

    SpriteProps& spriteProps() const { return *_spriteProps; }
    /// Readies a pooled sprite for its next use.
    void reset(SharedProps replacement);

    /// Both mean the sprite's centre.
    void setWorldTop(std::optional<Vector3f> world_top) override { _spriteProps->world_center = world_top; }
    std::optional<Vector3f> getWorldTop() const override { return _spriteProps->world_center; }
    void setHide() { setVisible(false); }
    void setShow() { setVisible(true); }
    void setVisible(bool visible) override { _spriteProps->visible = visible; }
    bool isVisible() const { return _spriteProps->visible; }

    bool validateChildType(const InheritableNode&) const override { return false; }
    void initialize(Renderer* renderer) override;
    void update() override;
    void cleanup() override;

protected:
    SharedProps _spriteProps;

private:
    Ref<scenegraph::Sprite> _sprite;
};

/// A sprite that is stretched along its `link`.
class SpriteLinkRenderable : public SpriteRenderable {
public:
    using SpriteRenderable::SpriteRenderable;

    void update() override;
    /// Works out the dimensions and the rotation.
    void formatSpriteBasedLine();

protected:
    void init() override;
};

/// A sprite that seems to lie at another depth.
class ParallaxSpriteRenderable final : public SpriteRenderable, public Parallaxable {
public:
    ParallaxSpriteRenderable(SpriteProps look, const Vector3f& pscale)
        : SpriteRenderable(std::move(look)), _originalPosition(getWorldTop().value_or(Vector3f())), _pscale(pscale) {}

    Vector3f getOriginalPosition() const override { return _originalPosition; }
    Vector3f getParallaxScale() const override { return _pscale; }
    void onParallaxUpdate(const Vector3f& position) override;

private:
    Vector3f _originalPosition;
    Vector3f _pscale;
};

} // namespace veldrane
