#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Color.h"
#include "base/math/Quaternion.h"
#include "base/math/Rect.h"
#include "base/math/Shapes.h"
#include "platform/scenegraph/graph/Bounds.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::gfx {
class Texture;
}

namespace veldrane::scenegraph {

class RenderQueue;
struct FlatQuad;
struct Placement;

/// A flat picture that any number of `SpriteNode`s may show.
class Drawable : public Object {
public:
    virtual void collect(RenderQueue& queue, const Placement& placement) const = 0;
    virtual Bounds bounds() const = 0;
    /// Describes it as one plain quad, placed by `local`, where it is no more than that.
    virtual bool flatten(const Matrix4f& /*local*/, FlatQuad& /*flat*/) const { return false; }

    /// Whatever it shows, or where, has changed.
    Signal<> onChanged;
};

/// A textured rectangle around its position. Without a texture it is a plain one in its tint.
class Sprite : public Drawable {
public:
    Sprite() = default;
    explicit Sprite(std::string_view texture) { setTexture(texture); }

    /// An empty name takes the texture away. `source` is the part to show, in the texture's pixels.
    void setTexture(std::string_view name, std::optional<RectF> source = {});
    void setTexture(Ref<gfx::Texture> texture, std::optional<RectF> source = {});
    std::string getTextureName() const;

    /// Until they are set, the pixel size of what is shown.
    SizeF getDimensions() const { return _dimensions.value_or(_naturalSize); }
    void setDimensions(SizeF dimensions);
    const Vector3f& getPosition() const { return _position; }
    void setPosition(const Vector3f& position);
    const Vector3f& getScale() const { return _scale; }
    void setScale(const Vector3f& scale);
    const Quaternion& getRotation() const { return _rotation; }
    void setRotation(const Quaternion& rotation);
    const ColorB& getTint() const { return _tint; }
    void setTint(const ColorB& tint);
    bool isFlippedHorizontally() const { return _flipped; }
    void setFlipHorizontal(bool flipped);
    void setFlipVertical(bool flipped);

    /// The corners in the space of the node that shows it.
    const Quad& getLocalQuad() const { return _quad; }

    void collect(RenderQueue& queue, const Placement& placement) const override;
    Bounds bounds() const override;
    bool flatten(const Matrix4f& local, FlatQuad& flat) const override;

private:
    void reshape();
    /// The part to show, mirrored as the flips say.
    RectF shownPart() const;

    // What a draw reads comes first.
    Ref<gfx::Texture> _texture;
    ColorB _tint{255, 255, 255};
    bool _flipped = false;
    bool _upsideDown = false;
    RectF _part{0, 0, 1, 1};
    Quad _quad;

    SizeF _naturalSize;
    std::optional<SizeF> _dimensions;
    Vector3f _position;
    Vector3f _scale{1, 1, 1};
    Quaternion _rotation;
};

} // namespace veldrane::scenegraph
