/*
 * Ties a scene node to a mover on a path and derives the node's depth from its y. Subclasses
 * supply the look: a change of the mover's velocity calls updateDirection, and setBaseColor ends
 * in updateColors.
 */
#include "game/cityscene/actors/PathWalker.h"

#include "base/Random.h"
#include "game/cityscene/CityDepth.h"

namespace veldrane {

PathWalker::PathWalker(const Ref<const scenegraph::Path>& path)
    : PathWalker(path, Random::GetInstance().integer(0, static_cast<int>(path->nodes.size()) - 1)) {
    _mover->setProgress(Random::GetInstance().number());
}

PathWalker::PathWalker(const Ref<const scenegraph::Path>& path, int startNode)
    : _mover(make<scenegraph::PathMover>(path, startNode)),
      _velocityChanged(_mover->onVelocityChanged.connect([this] { updateDirection(); })) {
    _node->follow(_mover);
}

void PathWalker::adjustYPosition() {
    const Vector3f position = _node->getPosition();
    _node->setPosition({position.x, position.y, depthAt(position.y)});
}

double PathWalker::depthAt(double y) const {
    return getAdjustedDepthForY(y);
}

void PathWalker::setBaseColor(std::optional<ColorB> color) {
    _baseColor = color.value_or(_baseColor);
    updateColors();
}

void PathWalker::unload() {
    // Disconnected before the teardown, so that no velocity change reaches updateDirection once
    // the walker has lost its mover.
    _velocityChanged.disconnect();
    _node->follow(nullptr);
    _node->removeAllChildren();
    _mover.reset();
}

} // namespace veldrane
