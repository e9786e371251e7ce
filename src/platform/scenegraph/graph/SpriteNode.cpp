/*
 * Passes a node's placement on to the drawable it shows, and that drawable's changes back to the
 * node as stale bounds. As a billboard, it swaps the world matrix for one built from the camera's
 * rotation at collection time.
 */
#include "platform/scenegraph/graph/SpriteNode.h"

#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/RenderQueue.h"

namespace veldrane::scenegraph {

void SpriteNode::setSprite(Ref<Drawable> sprite) {
    _sprite = std::move(sprite);
    _changed = _sprite ? _sprite->onChanged.connect([this] { invalidateBounds(); }) : Connection();
    invalidateBounds();
}

void SpriteNode::setBillboard(std::optional<Billboard> billboard) {
    _billboard = billboard;
    invalidateBounds();
}

void SpriteNode::collectContent(RenderQueue& queue, const Placement& placement) const {
    if (!_sprite)
        return;
    if (_billboard)
        _sprite->collect(queue, {facing(queue.camera(), placement.world), placement.color});
    else
        _sprite->collect(queue, placement);
}

Bounds SpriteNode::contentBounds() const {
    if (!_sprite)
        return {};
    // How a billboard lies depends on the camera, which is not known here, so no finite box would
    // do.
    return _billboard ? Bounds::Everything() : _sprite->bounds();
}

bool SpriteNode::flattenContent(const Matrix4f& local, FlatQuad& flat) const {
    // A billboard must be collected for each camera, so it cannot be kept as a record fixed in the
    // parent's space.
    return _sprite && !_billboard && _sprite->flatten(local, flat);
}

Matrix4f SpriteNode::facing(const Camera& camera, const Matrix4f& world) const {
    // Axis lengths keep the node's size while dropping its rotation.
    Vector3f scale(world.xAxis().getLength(), world.yAxis().getLength(), 1);
    const Bounds box = _sprite->bounds();
    // Set dimensions replace that scale: a box 50 wide shown at 2 units gets 0.04. A box without
    // width or height would divide by zero, so it keeps the node's scale.
    if (const auto& size = _billboard->dimensions; size && box.max[0] > box.min[0] && box.max[1] > box.min[1])
        scale = {size->w / (box.max[0] - box.min[0]), size->h / (box.max[1] - box.min[1]), 1};
    Matrix4f result;
    result.makeTransform(world.translation() + _billboard->worldOffset, camera.getRotation(), scale);
    return result;
}

} // namespace veldrane::scenegraph
