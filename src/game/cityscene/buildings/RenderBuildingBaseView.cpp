// What a render building only hands on to its view.

#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {

// Moves the view but leaves tilePosition as it was. setBuildingAsset() goes back to tilePosition
// when the uid or asset changes, so a position that should outlast that has to be stored there
// too.
void RenderBuildingBase::setPosition(const Vector3f& pos) {
    if (_view)
        _view->setPosition(pos);
}

void RenderBuildingBase::setRotation(const Quaternion& rotation) {
    if (_view)
        _view->setRotation(rotation);
}

void RenderBuildingBase::setPositionOffset() {
    if (_view)
        _view->setPositionOffset();
}

void RenderBuildingBase::fixDepthForScale() {
    if (_view)
        _view->fixDepthForScale();
}

void RenderBuildingBase::setVisible(bool visible) {
    if (_view)
        _view->setVisible(visible);
}

void RenderBuildingBase::setAutomationId(std::string automationId) {
    if (_view)
        _view->getViewImpl()->setAutomationId(std::move(automationId));
}

void RenderBuildingBase::draw(scenegraph::SpriteBatch& sprite_batch) {
    if (_view)
        _view->draw(sprite_batch);
}

void RenderBuildingBase::positionEmitters() {
    if (_view)
        _view->positionEmitters();
}

// Changes the art alone. An empty place stays empty whatever art it is given here, because
// _assetName is not touched.
void RenderBuildingBase::setResource(std::string_view resource) {
    if (_view)
        _view->setResource(resource);
}

// A state added after unloading is dropped, not remembered, and hasState() then answers false.
// setState() and showOnly() come through here and share this rule.
void RenderBuildingBase::addState(std::string_view state, bool is_rand_start) {
    if (_view)
        _view->addState(state, is_rand_start);
}

void RenderBuildingBase::removeState(std::string_view state) {
    if (_view)
        _view->removeState(state);
}

void RenderBuildingBase::removeAnimationForState(std::string_view state) {
    if (_view)
        _view->removeAnimationForState(state);
}

void RenderBuildingBase::refreshFromInstance() {
    if (_view)
        _view->refreshFromInstance();
}

void RenderBuildingBase::setBaseColor(const ColorB& color) {
    if (_view)
        _view->setBaseColor(color);
}

// The overload for a plain colour wraps it in a BuildingTint and ends up here as well.
void RenderBuildingBase::setTint(const BuildingTint& tint) {
    if (_view)
        _view->setTint(tint);
}

void RenderBuildingBase::restoreColor() {
    if (_view)
        _view->restoreColor();
}

void RenderBuildingBase::setColorForState(std::string_view name, const ColorB& color) {
    if (_view)
        _view->setColorForState(name, color);
}

void RenderBuildingBase::setBuildingSelected(bool selected) {
    if (_view)
        _view->setBuildingSelected(selected);
}

void RenderBuildingBase::highlightOnce(double duration, bool is_error) {
    if (_view)
        _view->highlightOnce(duration, is_error);
}

void RenderBuildingBase::stopBlinking() {
    if (_view)
        _view->stopBlinking();
}

// The tag methods down to pullUIToFront() need a view that also reports itself loaded. A call that
// comes too early is lost, as nothing here repeats it, so the caller has to make it again later.
void RenderBuildingBase::setTag(const SyncedBuilding& cityBuilding) {
    if (isViewLoaded())
        _view->setTag(cityBuilding);
}

void RenderBuildingBase::showTag(bool animate) {
    if (isViewLoaded())
        _view->showTag(animate);
}

void RenderBuildingBase::hideTag(bool animate) {
    if (isViewLoaded())
        _view->hideTag(animate);
}

void RenderBuildingBase::updateTagPosition(std::optional<RectF> blockingRect) {
    if (isViewLoaded())
        _view->updateTagPosition(blockingRect);
}

void RenderBuildingBase::pullUIToFront() {
    if (isViewLoaded())
        _view->pullToFront();
}

// Null once unloaded, so callers test either the result, as click() does, or _view beforehand, as
// addToLayer() does.
Ref<scenegraph::Node> RenderBuildingBase::getViewImpl() const {
    return _view ? _view->getViewImpl() : nullptr;
}

// The default value returned after unloading looks like any other position. Ask isLoaded() where
// the difference matters.
Vector3f RenderBuildingBase::getPosition() const {
    return _view ? _view->getPosition() : Vector3f();
}

std::string RenderBuildingBase::getResource() const {
    return _view ? _view->getResource() : std::string();
}

// An empty plot can still show art of some size, set through setResource(); the isEmptySlot() test
// keeps that size from being reported. A view that knows no dimension gives the default SizeF too.
SizeF RenderBuildingBase::getDimension() const {
    return _view && !isEmptySlot() ? _view->getDimension().value_or(SizeF()) : SizeF();
}

bool RenderBuildingBase::touchedInRadius(const scenegraph::Camera& camera, PointF pos) const {
    return _view && _view->touchedInRadius(camera, pos);
}

// The offset comes from a virtual method, so a derived class shifts its centre on screen by
// overriding that and not this.
std::optional<PointF> RenderBuildingBase::getScreenPosition(const scenegraph::Camera* camera) const {
    return _view ? std::optional(_view->getScreenPosition(camera, getScreenPositionOffset())) : std::nullopt;
}

// Stricter than getScreenPosition(), which needs just a view: while the view is still loading
// there can be a position but no rectangle.
std::optional<RectF> RenderBuildingBase::getScreenRect() const {
    return isViewLoaded() ? _view->getScreenRect(*this) : std::nullopt;
}

// For this and the next two anchors, an empty result can mean either that the building is unloaded
// or that the view has no such point. Callers cannot tell which.
std::optional<PointF> RenderBuildingBase::getBuildingContextMenuScreenPosition() const {
    return _view ? _view->getBuildingContextMenuScreenPosition() : std::nullopt;
}

std::optional<PointF> RenderBuildingBase::getBuildingContextMenuTopScreenPosition() const {
    return _view ? _view->getBuildingContextMenuTopScreenPosition() : std::nullopt;
}

std::optional<PointF> RenderBuildingBase::getBuildingNameScreenPosition() const {
    return _view ? _view->getBuildingNameNodeScreenPosition() : std::nullopt;
}

bool RenderBuildingBase::startAnimationForState(std::string_view state, bool loop, std::optional<double> duration,
                                                Callback callback) {
    // Without a view the expression stops before the callback is handed on, so the answer is false
    // and the callback never runs. A caller that waits for it must check the result.
    return _view && _view->startAnimationForState(state, loop, duration, std::move(callback));
}

bool RenderBuildingBase::playDrivenKey(std::string_view name, std::optional<double> duration,
                                       scenegraph::PlayMode playMode, Callback callback,
                                       BuildingView::StartTime reset_time_func) {
    // Here too an unloaded building answers false and runs neither `callback` nor
    // `reset_time_func`.
    return _view && _view->_playDrivenKey(name, duration, playMode, std::move(callback), std::move(reset_time_func));
}

} // namespace veldrane
