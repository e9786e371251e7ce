/*
 * Measures, fills and turns sprites, and makes text nodes. The functions keep no state between
 * calls. The two that prepare an object change the one they are given and return it, or make a new
 * one when given null.
 */
#include "framework/render/sprites/SpriteUtils.h"

#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

SizeF SpriteUtils::GetDimensionFromTexture(std::string_view texture) {
    return make<scenegraph::Sprite>(texture)->getDimensions();
}

SizeF SpriteUtils::GetMaxBoundingBox(const std::vector<SizeF>& sizes) {
    // An empty list gives 0 by 0; 10 by 5 and 20 by 8 give 30 by 8.
    SizeF box{0, 0};
    for (const SizeF& size : sizes)
        box = {box.w + size.w, std::max(box.h, size.h)};
    return box;
}

Ref<scenegraph::Sprite> SpriteUtils::PrepareSprite(Ref<scenegraph::Sprite> sprite, const SpriteInfo& info) {
    if (!sprite)
        sprite = make<scenegraph::Sprite>();
    sprite->setTexture(info.texture);
    sprite->setFlipHorizontal(info.flipX);
    if (info.dimension)
        sprite->setDimensions(*info.dimension);
    return sprite;
}

Ref<scenegraph::SpriteNode> SpriteUtils::PrepareSpriteNode(Ref<scenegraph::SpriteNode> node,
                                                           Ref<scenegraph::Sprite> sprite, const SpriteInfo& info) {
    if (!node)
        node = make<scenegraph::SpriteNode>();
    node->setSprite(std::move(sprite));
    node->setName(info.name);
    node->setPosition(info.position);
    return node;
}

double SpriteUtils::ScaleToTargetDimension(SizeF size, SizeF target, SCALE_MODE mode) {
    // Keeps the divisions below from dividing by zero.
    if (size.w <= 0 || size.h <= 0)
        return 1;
    const double across = target.w / size.w;
    const double down = target.h / size.h;
    // For 200 by 100 into 100 by 100 the ratios are 0.5 and 1. SHOW_ALL takes 0.5, which gives 100
    // by 50, and COVER takes 1, which gives 200 by 100.
    return mode == SCALE_MODE::SHOW_ALL ? std::min(across, down) : std::max(across, down);
}

Quaternion SpriteUtils::CalcRotation(const Vector3f& reference, const Vector3f& line) {
    // The cross and dot products are the sine and cosine times both lengths, so nothing has to be
    // normalised. From (1, 0, 0) to (0, 5, 0) they are 5 and 0, a quarter turn. A line of zero
    // length gives no turn.
    return {{0, 0, 1}, std::atan2(reference.cross(line).z, reference.dot(line))};
}

Ref<scenegraph::TextNode> ZRTextNode::Create(const Font& font, std::string text, gfx::TextAlign horizontal,
                                             scenegraph::VerticalAlign vertical, std::optional<SizeF> dimensions) {
    const auto node = make<scenegraph::TextNode>(std::move(text), horizontal, vertical, dimensions);
    node->setFont(font.face, font.size);
    return node;
}

} // namespace veldrane
