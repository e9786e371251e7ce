/*
 * Turns a texture region and a size, scale, rotation and position into four corners, worked out
 * when one of them changes rather than at each draw. Setters that move corners go through
 * `reshape`, which rebuilds them and then emits `onChanged`. Tint and flips leave the corners
 * alone and only emit it, since `collect` and `flatten` read them afresh.
 */
#include "platform/scenegraph/graph/Sprite.h"

#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/RenderQueue.h"

namespace veldrane::scenegraph {

void Sprite::setTexture(std::string_view name, std::optional<RectF> source) {
    setTexture(gfx::TextureCache::GetInstance().get(name), source);
}

void Sprite::setTexture(Ref<gfx::Texture> texture, std::optional<RectF> source) {
    _texture = std::move(texture);
    const SizeF whole = _texture ? _texture->getSize() : SizeF();
    // Must be read before `_naturalSize` changes, to tell below whether the corners still hold.
    // With dimensions set, a new texture never alters the size, so only the signal goes out.
    const SizeF before = getDimensions();
    _naturalSize = source ? source->size : whole;
    _part = {0, 0, 1, 1};
    // A positive `whole` implies a texture, so `isValid` is not reached on null. For a texture 256
    // wide, a source at x 64 that is 32 wide becomes 0.25 and 0.125.
    if (source && whole.w > 0 && whole.h > 0 && _texture->isValid())
        _part = {source->pos.x / whole.w, source->pos.y / whole.h, source->size.w / whole.w, source->size.h / whole.h};
    if (getDimensions() != before)
        reshape();
    else
        onChanged.emit();
}

std::string Sprite::getTextureName() const {
    return _texture ? _texture->getName() : std::string();
}

void Sprite::setTint(const ColorB& tint) {
    // Setting the same tint again stores it but wakes no listener.
    if (std::exchange(_tint, tint) != tint)
        onChanged.emit();
}

void Sprite::setFlipHorizontal(bool flipped) {
    if (std::exchange(_flipped, flipped) != flipped)
        onChanged.emit();
}

void Sprite::setFlipVertical(bool flipped) {
    if (std::exchange(_upsideDown, flipped) != flipped)
        onChanged.emit();
}

void Sprite::setDimensions(SizeF dimensions) {
    _dimensions = dimensions;
    reshape();
}

void Sprite::setPosition(const Vector3f& position) {
    _position = position;
    reshape();
}

void Sprite::setScale(const Vector3f& scale) {
    _scale = scale;
    reshape();
}

void Sprite::setRotation(const Quaternion& rotation) {
    _rotation = rotation;
    reshape();
}

void Sprite::reshape() {
    const SizeF size = getDimensions();
    // Scale acts on the size alone, before rotation, so it follows the sprite's own axes and does
    // not move its position; `_scale.z` has no effect.
    _quad = Quad(Vector2f(size.w * _scale.x, size.h * _scale.y));
    for (Vector3f* corner : {&_quad.kTopLeft, &_quad.kTopRight, &_quad.kBottomRight, &_quad.kBottomLeft})
        *corner = _rotation * *corner + _position;
    onChanged.emit();
}

RectF Sprite::shownPart() const {
    // Starts at the far edge with a negative width: a part from 0.25 to 0.75 becomes 0.75 with
    // width -0.5, so left and right swap while the corners stay put.
    RectF part = _flipped ? RectF(_part.right(), _part.top(), -_part.size.w, _part.size.h) : _part;
    if (_upsideDown)
        part = RectF(part.left(), part.bottom(), part.size.w, -part.size.h);
    return part;
}

void Sprite::collect(RenderQueue& queue, const Placement& placement) const {
    queue.addQuad(placement, _quad, {_texture.get(), shownPart()}, _tint);
}

// Leaves `origin` untouched, and writes only the sprite's own tint.
bool Sprite::flatten(const Matrix4f& local, FlatQuad& flat) const {
    // A turned and moved rectangle, placed by an affine matrix, is a parallelogram.
    flat.topLeft = placed(_quad.kTopLeft, local);
    flat.topRight = placed(_quad.kTopRight, local);
    flat.bottomLeft = placed(_quad.kBottomLeft, local);
    const RectF part = shownPart();
    flat.left = static_cast<float>(part.left());
    flat.top = static_cast<float>(part.top());
    flat.right = static_cast<float>(part.right());
    flat.bottom = static_cast<float>(part.bottom());
    flat.texture = _texture.get();
    flat.tint = _tint;
    return true;
}

Bounds Sprite::bounds() const {
    Bounds bounds;
    // With opposite corners equal there is no area, so the position is not added as a point.
    if (_quad.kTopLeft == _quad.kBottomRight)
        return bounds;
    for (const Vector3f& corner : {_quad.kTopLeft, _quad.kTopRight, _quad.kBottomRight, _quad.kBottomLeft})
        bounds.add(corner);
    return bounds;
}

} // namespace veldrane::scenegraph
