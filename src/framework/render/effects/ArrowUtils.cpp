/*
 * Places an arrow sprite beside a target and rocks it from side to side. `setupArrow` makes or
 * reuses the node and remembers its parent in runtime-wide state, so that a later call with
 * another parent can first take the arrow off the old one. The caller keeps both the node and the
 * motion between calls.
 */
#include "framework/render/effects/ArrowUtils.h"

#include "base/Runtime.h"

#include <cmath>
#include <numbers>

namespace veldrane::ArrowUtils {

namespace {

using namespace scenegraph;

constexpr double kReach = 2;

// Held weakly, so remembering the parent does not keep its scene graph alive.
struct Holder {
    Weak<Node> parent;
};

// Falls back to "default" for an unlisted target, and to a default-constructed value if that is
// absent too.
template <class T> T lookUp(const ArrowData::ByTarget<T>& values, const std::string& targetId) {
    const auto found = values.find(values.contains(targetId) ? targetId : "default");
    return found == values.end() ? T() : found->second;
}

Quaternion turnOf(const Vector3f& angles) {
    // An angle of exactly 0 means no turn about z, while any other is counted from a quarter turn:
    // pi/2 becomes pi.
    const double z = angles.z == 0 ? 0 : std::numbers::pi / 2 + angles.z;
    return Quaternion({0, 0, 1}, z) * Quaternion({0, 1, 0}, angles.y) * Quaternion({1, 0, 0}, angles.x);
}

void takeOff(const Ref<Node>& parent, const Ref<Node>& node) {
    if (!parent || !node)
        return;
    Runtime::get<Holder>().parent.reset();
    parent->removeChild(node);
}

Ref<SpriteNode> putOn(const Ref<Node>& parent, Ref<SpriteNode> node, const ArrowData& data) {
    if (!parent || !data.scale || data.texture.empty())
        return nullptr;
    // Texture and scale are applied only to a new node; a reused one gets just its position,
    // rotation and flips renewed.
    if (!node) {
        const double scale = data.scale_override.value_or(*data.scale);
        node = make<SpriteNode>(make<Sprite>(data.texture));
        node->getSprite()->setScale({scale, scale, 1});
    }
    Sprite& sprite = *node->getSprite();
    const Vector2f offset = lookUp(data.offset, data.targetId);
    // With an offset of 10, a sprite height of 50 and a scale of 0.5, the arrow sits 10 + 25 = 35
    // above the target.
    node->setPosition(data.targetPosition + Vector3f(offset.x, offset.y + sprite.getDimensions().h * *data.scale, 0));
    sprite.setRotation(turnOf(data.targetRotation.value_or(lookUp(data.rotation, data.targetId))));
    const Flips flips = data.targetFlips.value_or(lookUp(data.flip, data.targetId));
    sprite.setFlipHorizontal(flips.x);
    sprite.setFlipVertical(flips.y);
    parent->addChild(node);
    Runtime::get<Holder>().parent = parent;
    return node;
}

} // namespace

Ref<SpriteNode> setupArrow(const Ref<Node>& parent, Ref<SpriteNode> node, const ArrowData& data, bool is_on) {
    if (const Ref<Node> previous = Runtime::get<Holder>().parent.lock(); previous != parent)
        takeOff(previous, node);
    if (is_on)
        return putOn(parent, std::move(node), data);
    takeOff(parent, node);
    return nullptr;
}

std::optional<Tapping> updateArrowPos(const Ref<SpriteNode>& node, std::optional<Tapping> motion, double speed) {
    if (!node || !node->getSprite())
        return std::nullopt;
    Tapping next = motion.value_or(Tapping());
    next.offset += speed * next.direction;
    // At speed 0.3 the offset climbs from 0 to 1.8, then 2.1, where the direction flips, and the
    // next step is back at 1.8.
    if (std::abs(next.offset) >= kReach)
        next.direction = -next.direction;
    node->getSprite()->setPosition({next.offset, 0, 0});
    return next;
}

} // namespace veldrane::ArrowUtils
