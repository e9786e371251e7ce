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
    const SizeF before = getDimensions();
    _naturalSize = source ? source->size : whole;
    _part = {0, 0, 1, 1};
    if (source && whole.w > 0 && whole.h > 0 && _texture->isValid())
        _part = {source->pos.x / whole.w, source->pos.y / whole.h, source->size.w / whole.w, source->size.h / whole.h};
    if (getDimensions() != before)
        reshape();
}

std::string Sprite::getTextureName() const {
    return _texture ? _texture->getName() : std::string();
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
    _quad = Quad(Vector2f(size.w * _scale.x, size.h * _scale.y));
    for (Vector3f* corner : {&_quad.kTopLeft, &_quad.kTopRight, &_quad.kBottomRight, &_quad.kBottomLeft})
        *corner = _rotation * *corner + _position;
    onBoundsChanged.emit();
}

void Sprite::collect(RenderQueue& queue, const Placement& placement) const {
    RectF part = _flipped ? RectF(_part.right(), _part.top(), -_part.size.w, _part.size.h) : _part;
    if (_upsideDown)
        part = RectF(part.left(), part.bottom(), part.size.w, -part.size.h);
    queue.addQuad(placement, _quad, {_texture.get(), part}, _tint);
}

Bounds Sprite::bounds() const {
    Bounds bounds;
    if (_quad.kTopLeft == _quad.kBottomRight)
        return bounds;
    for (const Vector3f& corner : {_quad.kTopLeft, _quad.kTopRight, _quad.kBottomRight, _quad.kBottomLeft})
        bounds.add(corner);
    return bounds;
}

} // namespace veldrane::scenegraph
