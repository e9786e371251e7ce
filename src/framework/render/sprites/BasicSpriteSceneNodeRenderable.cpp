/*
 * Ties a renderable to its scene node. The clicks are connected at INITIALIZE and dropped at
 * CLEANUP; LOAD hangs the node under the nearest ancestor that is no proxy, and UNLOAD or CLEANUP
 * takes it out. A cursor press is passed to the node as a click, which comes back through
 * `onClick` to the callback.
 */
#include "framework/render/sprites/BasicSpriteSceneNodeRenderable.h"

#include "platform/scenegraph/graph/Node.h"

namespace veldrane {

using scenegraph::Node;

Ref<Node> BasicSpriteSceneNodeRenderable::getNode() const {
    return getZrObject<Node>();
}

bool BasicSpriteSceneNodeRenderable::validateChildType(const InheritableNode& child) const {
    return isInClassSet<BasicRenderableProxy, BasicSpriteSceneNodeRenderable>(child);
}

void BasicSpriteSceneNodeRenderable::initialize(Renderer*) {
    // The node is there only if the derived class has set it before calling this.
    if (const Ref<Node> node = getNode()) {
        node->setAutomationId(props.automation_id);
        _clicks = node->onClick.connect(guard([this] { onClick(); }));
    }
}

void BasicSpriteSceneNodeRenderable::cleanup() {
    // A pooled sprite gets here without having been detached.
    detachFromAncestor();
    _clicks.disconnect();
    _onCursorPress = nullptr;
    // The base goes last, since detaching still needs this renderable's own node.
    BasicRenderable::cleanup();
}

void BasicSpriteSceneNodeRenderable::loadNode(BasicRenderable& renderable) {
    if (const auto child = renderable.getZrObject<Node>())
        getNode()->addChild(child);
}

void BasicSpriteSceneNodeRenderable::unloadNode(BasicRenderable& renderable) {
    if (const auto child = renderable.getZrObject<Node>())
        getNode()->removeChild(child);
}

void BasicSpriteSceneNodeRenderable::setupOnCursorPress(PressCallback func) {
    _onCursorPress = std::move(func);
    _interactive = _onCursorPress != nullptr;
}

bool BasicSpriteSceneNodeRenderable::hitTest(const scenegraph::Camera& camera, PointF window_position) const {
    const Ref<Node> node = getNode();
    return node && node->hitTest(camera, window_position);
}

void BasicSpriteSceneNodeRenderable::onCursorPress() {
    if (const Ref<Node> node = getNode())
        node->click();
}

void BasicSpriteSceneNodeRenderable::onClick() {
    // A copy is called, since the callback may replace or clear `_onCursorPress` while it runs.
    if (const PressCallback callback = _onCursorPress)
        callback();
}

} // namespace veldrane
