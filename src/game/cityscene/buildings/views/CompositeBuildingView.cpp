/*
 * Draws a building through a composite sprite, whose named states are switched on and off and
 * coloured one by one. Setting a resource loads the art and records its size, which placement
 * later combines with the tile offset and the owner's tile position. Colours are remembered in the
 * view, so that a tint can be laid on and the base colour and state colours brought back. Taps are
 * tested against the art's outline, not just its rectangle.
 */
#include "game/cityscene/buildings/views/CompositeBuildingView.h"

#include "base/Log.h"
#include "framework/engine/ZRGraphics.h"
#include "game/cityscene/CityDepth.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/SpriteBatch.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

CompositeBuildingView::CompositeBuildingView()
    : _composite(make<scenegraph::CompositeSprite>()), _compositeNode(make<scenegraph::SpriteNode>(_composite)) {
    _groupNode->addChild(_compositeNode);
}

void CompositeBuildingView::unload() {
    _composite.reset();
    _compositeNode.reset();
    _stateColors.clear();
    _dimension.reset();
    // The base clears and drops the group node, so it comes last.
    CityBuildingView::unload();
}

void CompositeBuildingView::draw(scenegraph::SpriteBatch& sprite_batch) {
    sprite_batch.draw(*_composite);
}

void CompositeBuildingView::_automationIdChanged() {
    _compositeNode->setAutomationId(automationId);
}

void CompositeBuildingView::setPositionOffset() {
    const Ref<RenderBuildingBase> building = owner.lock();
    // Placement needs a tile offset other than 0, art whose size is known, and a living owner. If
    // one is missing, the position stays as it was, so setTileOffset and setResource have to come
    // first.
    if (_tileOffset == 0 || !_dimension || !building)
        return;
    // Half the height moves the centre up so that the bottom edge meets the tile position, and the
    // tile offset then lowers it. Art 120 high with an offset of 30 is raised by 60 - 30 = 30.
    const Vector3f lift(0, _dimension->h / 2 - _tileOffset, 0);
    setPosition(building->tilePosition + lift + building->getBuildingPositionOffset());
}

void CompositeBuildingView::fixDepthForScale() {
    const Vector3f position = getPosition();
    // Only the depth changes. It follows from the y at this moment, so call this after the last
    // change of y.
    setPosition({position.x, position.y, getAdjustedDepthForY(position.y)});
}

bool CompositeBuildingView::touchedInRadius(const scenegraph::Camera& camera, PointF pos) const {
    const PointF point = ZRGraphics::deviceToWindow(pos);
    if (!_compositeNode->hitTest(camera, point))
        return false;

    // The corners of a picture are empty, and lie over its neighbours.
    const Vector3f origin = _groupNode->getWorldPosition();
    // In points, as the tap is; at a content scale above 1 pixels would put the outline elsewhere.
    const PointF centre = camera.worldToWindow(origin);
    // The screen length of one local unit on each axis, signed, with the group's scale included.
    // With the centre at (200, 300) and a unit of (2, -2), a tap at (210, 280) becomes the local
    // point (5, 10). A zero on either axis would make the division below impossible, so such a
    // view takes no taps.
    const PointF unit = camera.worldToWindow(origin + _groupNode->getScale()) - centre;
    if (unit.x == 0 || unit.y == 0)
        return false;
    // A callout drawn above the building takes its taps as the building does.
    const Vector2f local{(point.x - centre.x) / unit.x, (point.y - centre.y) / unit.y};
    return _composite->isInOutline(local) || _composite->isOnTouchablePart(local);
}

void CompositeBuildingView::setResource(std::string_view resource) {
    // A rejected name leaves the former art, name and size in place.
    if (!AcceptsResource(resource))
        return;
    _composite->setReference(resource);
    _resource = resource;
    // Read after the reference is set, since the size belongs to the new art.
    _dimension = _composite->getDimensions();
}

void CompositeBuildingView::addState(std::string_view state, bool) {
    if (doesStateExist(state))
        _composite->setState(state, true);
}

void CompositeBuildingView::removeState(std::string_view state) {
    if (doesStateExist(state))
        _composite->setState(state, false);
    // The entry is kept but turned white, so the next tint does not bring the old colour back when
    // the state returns. This happens even if the present art lacks the state.
    if (const auto colored = _stateColors.find(state); colored != _stateColors.end())
        colored->second = ColorB(255, 255, 255);
}

bool CompositeBuildingView::doesStateExist(std::string_view state) const {
    return _composite->hasState(state);
}

std::optional<BuildingView::StatePlacement>
CompositeBuildingView::getOverrideAttributesForState(std::string_view state) const {
    // Composite art supplies just an offset here; rotation and scale stay empty.
    if (const std::optional<Vector3f> position = _composite->getStatePosition(state))
        return StatePlacement{*position};
    return {};
}

void CompositeBuildingView::refreshFromInstance() {
    _composite->refreshFromInstance(0);
}

bool CompositeBuildingView::startAnimationForState(std::string_view state, bool loop, std::optional<double>, Callback) {
    _composite->startAnimationForState(state, loop);
    return true;
}

Ref<scenegraph::Node> CompositeBuildingView::getNode(std::string_view) const {
    log::error("Not Implemented");
    return {};
}

void CompositeBuildingView::setBaseColor(const ColorB& base_color) {
    _baseColor = base_color;
    restoreColor();
}

void CompositeBuildingView::setTint(const BuildingTint& tint) {
    // Also the path of restoreColor when no base colour has been set: the present tint then stays.
    if (!tint.color)
        return;
    _composite->setTint(*tint.color);
    // State colours go on after the tint, so that a state with its own colour has the last word
    // over the whole sprite's.
    for (const auto& [state, color] : _stateColors)
        _composite->setColorForState(state, color);
}

void CompositeBuildingView::setColorForState(std::string_view name, const ColorB& color) {
    // Remembered even for a state that is off, because setTint reads this map to apply the colours
    // again.
    _stateColors.insert_or_assign(std::string(name), color);
    _composite->setColorForState(name, color);
}

void CompositeBuildingView::setParticleContext(const Ref<scenegraph::ParticleContext>& context) {
    _fx.setParticleContext(context);
    _composite->setParticleContext(context);
}

void CompositeBuildingView::positionEmitters() {
    // Takes the position at the time of the call. Moving the view does not repeat it, so call it
    // again after a move.
    _composite->setEmitterOffset(getPosition());
}

void CompositeBuildingView::createEmitterForEffect(const std::string& effect) {
    _fx.createEmitterForEffect(effect, getPosition(), true);
}

} // namespace veldrane
