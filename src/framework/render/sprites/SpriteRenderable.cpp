/*
 * Shows a set of properties through an engine sprite inside a scene node. Callers change the
 * properties and `update` copies them over, where an optional one that is not set leaves the
 * engine sprite's value alone. A link works out its size and turn just before that copy, and a
 * parallax sprite moves its centre and triggers UPDATE itself.
 */
#include "framework/render/sprites/SpriteRenderable.h"

#include "framework/render/sprites/SpriteUtils.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {

void SpriteRenderable::reset(SharedProps replacement) {
    _spriteProps = std::move(replacement);
    props = RenderableProps::Of(*_spriteProps);
    if (!_sprite)
        return;
    // `update` skips unset values, so a red tint from the last use would stay on a sprite that now
    // has none.
    _sprite->setTint({255, 255, 255});
    _sprite->setScale({1, 1, 1});
    _sprite->setRotation({});
}

void SpriteRenderable::initialize(Renderer* renderer) {
    _sprite = make<scenegraph::Sprite>();
    setZrObject(make<scenegraph::SpriteNode>(_sprite));
    BasicSpriteSceneNodeRenderable::initialize(renderer);
}

void SpriteRenderable::update() {
    if (!_sprite)
        return;
    const SpriteProps& look = spriteProps();
    if (look.texture)
        _sprite->setTexture(*look.texture);
    if (look.dimensions)
        _sprite->setDimensions(*look.dimensions);
    if (look.scale)
        _sprite->setScale(*look.scale);
    if (look.tint)
        _sprite->setTint(*look.tint);
    if (look.rotation)
        _sprite->setRotation(*look.rotation);

    const Ref<scenegraph::Node> node = getNode();
    node->setPosition(look.world_center.value_or(Vector3f()));
    node->setSortOrder(look.sort_order);
    node->setVisible(look.visible);
}

void SpriteRenderable::cleanup() {
    _sprite.reset();
    // A fresh set and not null, since the accessors dereference it without a check. Other holders
    // of the old set keep it unchanged.
    _spriteProps = std::make_shared<SpriteProps>();
    BasicSpriteSceneNodeRenderable::cleanup();
}

void SpriteLinkRenderable::init() {
    SpriteRenderable::init();
    // An unset centre becomes the midpoint: a link from (0, 0, 0) to (10, 4, 0) gets (5, 2, 0).
    if (SpriteProps& look = spriteProps(); !look.world_center)
        look.world_center = (look.link.from + look.link.to) / 2;
}

void SpriteLinkRenderable::update() {
    formatSpriteBasedLine();
    SpriteRenderable::update();
}

void SpriteLinkRenderable::formatSpriteBasedLine() {
    SpriteProps& look = spriteProps();
    const Vector3f line = look.link.to - look.link.from;
    const double length = std::round(line.getLength());
    const bool vertical = look.link.texture_orientation == SpriteLink::Orientation::Vertical;
    // For a line of (30, 40, 0) and a width of 4, a horizontal texture becomes 50 by 4 and turns
    // by about 53 degrees; a vertical one becomes 4 by 50 and turns by about -37.
    look.dimensions = vertical ? SizeF(look.link.width, length) : SizeF(length, look.link.width);
    look.rotation = SpriteUtils::CalcRotation(vertical ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0), line);
}

void ParallaxSpriteRenderable::onParallaxUpdate(const Vector3f& position) {
    spriteProps().world_center = position;
    // Refused before LOAD, but the new centre is kept for the first UPDATE.
    trigger(EVENT::UPDATE);
}

} // namespace veldrane
