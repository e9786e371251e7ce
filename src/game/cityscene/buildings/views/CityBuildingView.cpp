/*
 * Implements placement, visibility and debug text for building views on top of one group node.
 * Moving, turning, scaling or hiding the view acts on that node and so on everything drawn below
 * it. The node exists from construction until unload, and most methods use it without a check.
 */
#include "game/cityscene/buildings/views/CityBuildingView.h"

#include "base/Log.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/sprites/SpriteUtils.h"
#include "platform/scenegraph/camera/Camera.h"

namespace veldrane {

CityBuildingView::CityBuildingView() : _groupNode(make<scenegraph::Node>()) {}

void CityBuildingView::unload() {
    _debugTextNode.reset();
    _groupNode->removeAllChildren();
    // From here on the position and visibility methods would dereference a null node, which is why
    // unload has to be the last call.
    _groupNode.reset();
}

void CityBuildingView::setAutomationId(std::string aid) {
    automationId = std::move(aid);
    _automationIdChanged();
}

void CityBuildingView::setVisible(bool visible) {
    _groupNode->setVisible(visible);
}

void CityBuildingView::showDebugText(bool isOn, scenegraph::Node& layer, std::string infoText) {
    // An old text goes first, so repeated calls replace it instead of stacking. It is removed from
    // the layer passed now, so callers must pass the same layer each time.
    if (_debugTextNode)
        layer.removeChild(std::exchange(_debugTextNode, nullptr));
    if (!isOn)
        return;

    _debugTextNode = ZRTextNode::Create(Font::Get("FreeSans.otf", "large"), std::move(infoText), gfx::TextAlign::Center,
                                        scenegraph::VerticalAlign::Top);
    _debugTextNode->setScale({0.5, 0.5, 1});
    _debugTextNode->setSortOrder(1000);
    // The text hangs in the layer, not below the group node, so this position is taken once and
    // does not follow later moves.
    _debugTextNode->setPosition(getPosition() - Vector3f(0, 30, 0));
    layer.addChild(_debugTextNode);
}

Vector3f CityBuildingView::getPosition() const {
    return _groupNode->getPosition();
}

void CityBuildingView::setPosition(const Vector3f& pos) {
    _groupNode->setPosition(pos);
}

void CityBuildingView::setRotation(const Quaternion& rot) {
    _groupNode->setRotation(rot);
}

void CityBuildingView::setScale(const Vector3f& scale) {
    _groupNode->setScale(scale);
}

PointF CityBuildingView::getScreenPosition(const scenegraph::Camera* camera, std::optional<Vector2f> offset) const {
    if (!camera)
        return {};
    const Vector3f point = getPosition() + (offset ? Vector3f(offset->x, offset->y, 0) : Vector3f());
    // The offset is added in world space, before projection; the content scale is applied last, to
    // the device point.
    return ZRGraphics::windowToDevice(camera->worldToWindow(point)) * ZRGraphics::getContentScale();
}

bool CityBuildingView::AcceptsResource(std::string_view resource) {
    if (resource.empty())
        log::error("Attempting to assign empty resource name");
    return !resource.empty();
}

} // namespace veldrane
