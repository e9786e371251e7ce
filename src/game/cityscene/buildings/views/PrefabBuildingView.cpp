/*
 * Draws one building as a scene-graph prefab whose driven keys are its states. setResource creates
 * the instance, and its loaded callback attaches it, finds the anchor nodes and runs the state
 * changes that had to wait. A state either loops its key or, with USE_PLAY_DRIVEN_KEY off, holds
 * it at a fixed time. Timed plays, highlights and selection go through _playDrivenKey, which
 * returns false without an instance. _reset takes the prefab, its states, children and anchors
 * down together, while the name tag outlives a change of prefab and goes only with unload.
 */
#include "game/cityscene/buildings/views/PrefabBuildingView.h"

#include "base/Log.h"
#include "base/Random.h"
#include "framework/engine/ZRGraphics.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/buildings/views/CityBuildingTag.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

#include <cmath>

namespace veldrane {

using scenegraph::PlayMode;

namespace {

constexpr std::string_view kHighlightKey = "highlight";
constexpr std::string_view kErrorKey = "select_error";
constexpr std::string_view kSelectedKey = "selected";
/// Where states do not play, the times at which a key shows its state on and off.
constexpr double kStateOn = 100;
constexpr double kStateOff = 0;

/// Keeps every building that plays the same key in step.
double clockPhase(Vector2f range) {
    // The phase is the clock modulo the length: at time 7.5 a key with range 0 to 2 starts at 1.5.
    // Zero length is caught first because fmod by zero yields NaN.
    const double length = range.y - range.x;
    return length > 0 ? std::fmod(scenegraph::Animator::GetInstance().getTime(), length) : 0;
}

std::optional<PointF> documentPosition(const Ref<scenegraph::Node>& anchor) {
    return anchor ? anchor->getDocumentPosition() : std::nullopt;
}

// Meeting the edge is enough: a rectangle at x -40 with width 40 ends at 0 and still counts.
bool touchesWindow(const RectF& rect) {
    const SizeF window = ZRGraphics::getScaledDimensions();
    const PointF end = rect.pos + PointF(rect.size.w, rect.size.h);
    return end.x >= 0 && rect.pos.x <= window.w && end.y >= 0 && rect.pos.y <= window.h;
}

} // namespace

// The instance

void PrefabBuildingView::unload() {
    // _reset leaves this queue alone, so that changes asked for before setResource still reach the
    // instance it creates. Unloading has to drop them itself.
    _waitingForInstance.clear();
    _reset();
    if (const Ref<CityBuildingTag> tag = std::exchange(_buildingTagView, nullptr); tag && tag->isOpen())
        tag->close();
    CityBuildingView::unload();
}

void PrefabBuildingView::setResource(std::string_view resource) {
    if (!AcceptsResource(resource))
        return;
    // A failed creation leaves _instance null, so the same name is tried again on the next call.
    // With an instance in place, repeating the name keeps the prefab and its states.
    if (!_instance || resource != _resource)
        _createInstance(resource);
    _resource = resource;
}

Ref<scenegraph::Node> PrefabBuildingView::Instantiate(std::string_view file) {
    const auto prototype = scenegraph::PrefabManager::GetInstance().getPrototype(file);
    if (!prototype) {
        log::error("Failed to load asset prototype %s", file);
        return {};
    }
    Ref<Node> instance = prototype->createInstance();
    if (!instance)
        log::error("Failed to create instance %s", file);
    return instance;
}

void PrefabBuildingView::_createInstance(std::string_view resource) {
    _reset();
    _instance = Instantiate(resource);
    if (_instance)
        _instance->getPrefabComponent()->setOnLoadedCallback(guard([this] { onInstanceLoaded(); }));
}

void PrefabBuildingView::onInstanceLoaded() {
    _groupNode->addChild(_instance);
    _automationIdChanged();

    _buildingNameNode = _instance->getChildByName(_settings.BUILDING_NAME_NODE_TAG);
    _buildingContextMenuNode = _instance->getChildByName(_settings.BUILDING_CONTEXT_MENU_NODE_TAG);
    // Without an anchor of its own the menu is placed at the prefab itself. The top anchor has no
    // such fallback and may stay null.
    if (!_buildingContextMenuNode)
        _buildingContextMenuNode = _instance;
    if (!_settings.BUILDING_CONTEXT_MENU_TOP_NODE_TAG.empty())
        _buildingContextMenuTopNode = _instance->getChildByName(_settings.BUILDING_CONTEXT_MENU_TOP_NODE_TAG);

    // The member is emptied before the loop, because withInstance queues whatever it gets while
    // anything still waits. Looping over the member itself would queue each operation again
    // instead of running it.
    for (Callback& operation : std::exchange(_waitingForInstance, {}))
        withInstance(std::move(operation));
}

void PrefabBuildingView::_reset() {
    // The name is copied because removeChildPrefab destroys the map entry that owns it.
    while (!_child_prefabs.empty())
        removeChildPrefab(std::string(_child_prefabs.begin()->first));
    forgetLevelPrefab();
    _states.clear();
    _buildingNameNode = _buildingContextMenuNode = _buildingContextMenuTopNode = nullptr;
    if (const Ref<Node> instance = std::exchange(_instance, nullptr)) {
        // A load that ends late must not run onInstanceLoaded, which would act on whatever
        // instance is current by then.
        instance->getPrefabComponent()->clearOnLoadedCallback();
        instance->removeFromParent();
    }
}

// If addState still waits and removeState ran at once, it would find nothing in _states, and the
// waiting addState would then leave the state on.
void PrefabBuildingView::withInstance(Callback operation) {
    // Behind any that still wait, or one of those would undo it.
    if (_instance && _waitingForInstance.empty())
        operation();
    else
        _waitingForInstance.push_back(std::move(operation));
}

void PrefabBuildingView::_automationIdChanged() {
    if (_instance)
        _instance->setAutomationId(automationId);
}

std::optional<SizeF> PrefabBuildingView::getDimension() const {
    // A missing instance or rectangle gives a zero size, so the optional returned here is never
    // empty.
    const std::optional<RectF> rect = _instance ? _instance->getPrefabComponent()->getScreenRect() : std::nullopt;
    return rect ? rect->size : SizeF();
}

std::optional<RectF> PrefabBuildingView::getScreenRect(const RenderBuildingBase& rb) const {
    return _settings.GetScreenRect ? _settings.GetScreenRect(rb) : std::nullopt;
}

bool PrefabBuildingView::touchedInRadius(const scenegraph::Camera&, PointF pos) const {
    return _instance && _instance->getPrefabComponent()->hitTest(ZRGraphics::deviceToWindow(pos));
}

Ref<scenegraph::Node> PrefabBuildingView::getNode(std::string_view node_name) const {
    if (!_instance) {
        log::error("Attempting to access node before instance is created");
        return {};
    }
    Ref<Node> node = _instance->findNamedSubNode(node_name);
    if (!node)
        log::error("Attempting to access undefined node %s", node_name);
    return node;
}

std::optional<BuildingView::StatePlacement>
PrefabBuildingView::getOverrideAttributesForState(std::string_view state) const {
    const Ref<Node> child = _instance ? _instance->getChildByName(state) : nullptr;
    if (!child)
        return StatePlacement{};
    // The offset goes through the group's rotation, then its scale: unrotated and at scale 2, (1,
    // 2, 0) becomes (2, 4, 0). The group's own position is not added.
    const Vector3f turned = _groupNode->getRotation() * child->getPosition();
    const Vector3f& scale = _groupNode->getScale();
    return StatePlacement{
        {turned.x * scale.x, turned.y * scale.y, turned.z * scale.z}, child->getRotation(), child->getScale()};
}

// States and driven keys

void PrefabBuildingView::addState(std::string_view state, bool is_rand_start) {
    // The operation may run long after this call, so it keeps its own copy of the name the view
    // points to.
    withInstance([this, state = std::string(state), is_rand_start] {
        if (!_settings.USE_PLAY_DRIVEN_KEY) {
            _instance->getPrefabComponent()->setDrivenKey(state, kStateOn);
        } else if (_states.insert(state).second) {
            // Reached only when the state was not on yet, so adding it twice does not restart its
            // animation. The result of loopKey is ignored, as a child prefab may be what shows the
            // state.
            addPrefabChildState(state, is_rand_start);
            loopKey(*_instance, state, is_rand_start);
        }
    });
}

void PrefabBuildingView::removeState(std::string_view state) {
    withInstance([this, state = std::string(state)] {
        if (!_settings.USE_PLAY_DRIVEN_KEY) {
            _instance->getPrefabComponent()->setDrivenKey(state, kStateOff);
        } else if (_states.erase(state) > 0) {
            removePrefabChildState(state);
            _resetDrivenKey(state);
        }
    });
}

bool PrefabBuildingView::loopKey(const Node& prefab, std::string_view key, bool is_rand_start) const {
    scenegraph::PrefabComponent& component = *prefab.getPrefabComponent();
    const std::optional<Vector2f> range = component.getDrivenKeyRange(key);
    if (!range)
        return false;
    component.playDrivenKeyRange(key, {0, range->y}, PlayMode::Loop);
    // The random time is set after the play call so that it decides where the loop begins: with a
    // range end of 4, a number of 0.25 starts it at 1.
    if (is_rand_start && _settings.ENABLE_RAND_START)
        component.setDrivenKey(key, Random::GetInstance().number() * range->y);
    return true;
}

bool PrefabBuildingView::startAnimationForState(std::string_view state, bool loop, std::optional<double> duration,
                                                Callback callback) {
    return _playDrivenKey(state, duration, loop ? PlayMode::Loop : PlayMode::Once, std::move(callback), {});
}

void PrefabBuildingView::pulse(std::string_view key) {
    // No duration is passed, so the time scale stays 1 and the key keeps pace with the clock that
    // gave its phase.
    _playDrivenKey(key, {}, PlayMode::Loop, {}, clockPhase);
}

void PrefabBuildingView::setTint(const BuildingTint& params) {
    // Only the highlight flag is read. Clearing it does not end the pulse; stopBlinking does.
    if (params.highlight)
        pulse(kHighlightKey);
}

void PrefabBuildingView::setBuildingSelected(bool selected) {
    if (selected)
        pulse(kSelectedKey);
    else
        removeAnimationForState(kSelectedKey);
}

bool PrefabBuildingView::highlightOnce(double duration, bool is_error) {
    return _playDrivenKey(is_error ? kErrorKey : kHighlightKey, duration, PlayMode::Once, {}, {});
}

void PrefabBuildingView::stopBlinking() {
    removeAnimationForState(kHighlightKey);
}

bool PrefabBuildingView::_playDrivenKey(std::string_view name, std::optional<double> duration, PlayMode playMode,
                                        Callback callback, StartTime reset_time_func) {
    if (!_instance)
        return false;
    if (name.empty()) {
        log::error("_playDrivenKey - name not passed");
        return false;
    }
    const Ref<scenegraph::PrefabComponent> component = _instance->getPrefabComponent();
    if (!component) {
        log::error("No prefab component!");
        return false;
    }
    const std::optional<Vector2f> range = component->getDrivenKeyRange(name);
    if (!range)
        return false;

    const double length = range->y - range->x;
    // Fits the whole range into the duration: a range of 0 to 3 in 1.5 gives a scale of 2. A
    // missing, zero or negative duration plays at 1, as does an empty range, whose scale would
    // otherwise be 0.
    const double timeScale = duration.value_or(0) > 0 && length > 0 ? length / *duration : 1;
    // The steps run in order and stop at the first that fails. The scale is set even when it is 1,
    // so that one from an earlier timed play does not linger. A callback selects the overload
    // without a play mode, so playMode counts only when there is none. The start time comes last
    // and so has the final word.
    return component->setDrivenKeyTimeScale(name, timeScale) &&
           (callback ? component->playDrivenKey(name, std::move(callback))
                     : component->playDrivenKey(name, playMode)) &&
           component->setDrivenKey(name, reset_time_func ? reset_time_func(*range) : range->x);
}

bool PrefabBuildingView::_pauseDrivenKey(std::string_view name) {
    return _instance && _instance->getPrefabComponent()->stopDrivenKey(name);
}

bool PrefabBuildingView::_resetDrivenKey(std::string_view name) {
    return _instance && ResetKey(*_instance, name);
}

bool PrefabBuildingView::ResetKey(const Node& prefab, std::string_view key) {
    scenegraph::PrefabComponent& component = *prefab.getPrefabComponent();
    // Stopped before the time is set, or a running play could carry the key on from its start.
    component.stopDrivenKey(key);
    const std::optional<Vector2f> range = component.getDrivenKeyRange(key);
    return range && component.setDrivenKey(key, range->x);
}

// The name tag and the anchors

void PrefabBuildingView::setTag(const SyncedBuilding& cityBuilding) {
    // The first tag stays until unload, so repeated calls are harmless to it, and after a change
    // of prefab it follows the new name node.
    if (_buildingTagView)
        return;
    if (!_instance) {
        log::error(
            "Failed to show building tag for '%s' because the building prefab instance has not been created yet!",
            cityBuilding.getName());
        return;
    }
    if (!_buildingNameNode) {
        if (!_settings.USE_PLAY_DRIVEN_KEY) {
            log::info("Failed to show building tag for '%s' because the building prefab does not have a "
                      "'buildingname' node!",
                      cityBuilding.getName());
        }
        return;
    }
    _buildingTagView = CityBuildingTag::Load(cityBuilding.slot());
    updateTagPosition({});
}

void PrefabBuildingView::updateTagPosition(std::optional<RectF> blockingRect) {
    if (!_buildingNameNode || !_buildingTagView)
        return;
    CityBuildingTag& tag = *_buildingTagView;
    if (tag.getForceHidden()) {
        tag.hide(false);
        return;
    }
    const std::optional<PointF> point = getBuildingNameNodeScreenPosition();
    // Tests the rectangle the tag would have at the new point, before it is moved there.
    if (!point || !touchesWindow(tag.getRect(point))) {
        tag.moveOffScreen();
        tag.hide(false);
        return;
    }

    // The tag follows the building even during its own animation; only the decision to show or
    // hide it waits. The overlap test further down needs the position set here.
    tag.updatePosition(*point);
    if (tag.isAnimating())
        return;
    const bool blocked = blockingRect && ZRGraphics::isRectsOverlapped(*blockingRect, tag.getRect());
    if (blocked && tag.isVisible())
        tag.hide(false);
    else if (!blocked && !tag.isVisible())
        tag.show(true);
}

void PrefabBuildingView::showTag(bool animated) {
    if (!_buildingTagView)
        return;
    _buildingTagView->show(animated);
    _buildingTagView->setForceHidden(false);
}

void PrefabBuildingView::hideTag(bool animated) {
    if (!_buildingTagView)
        return;
    _buildingTagView->hide(animated);
    // Without this flag the next updateTagPosition would show the tag again as soon as nothing
    // blocks it.
    _buildingTagView->setForceHidden(true);
}

void PrefabBuildingView::pullToFront() {
    if (_buildingTagView)
        _buildingTagView->pullToFront();
}

std::optional<PointF> PrefabBuildingView::getBuildingContextMenuScreenPosition() const {
    return documentPosition(_buildingContextMenuNode);
}

std::optional<PointF> PrefabBuildingView::getBuildingContextMenuTopScreenPosition() const {
    return documentPosition(_buildingContextMenuTopNode);
}

std::optional<PointF> PrefabBuildingView::getBuildingNameNodeScreenPosition() const {
    return documentPosition(_buildingNameNode);
}

} // namespace veldrane
