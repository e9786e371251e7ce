/*
 * Turns cursor drags, flings and timed scrolls into values of one driven key. Cursor events change
 * _time through moveTo, which clamps it and passes it to the prefab, and they keep a running speed
 * that onUpdate uses to coast after release. A timed scroll takes precedence over coasting in
 * onUpdate, and a new press drops it. Positions given as fractions are mapped onto _range, while
 * _time and _velocity are in the key's own units.
 */
#include "framework/render/prefabs/PrefabScroller.h"

#include "framework/engine/ZRGraphics.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

/// Below this a fling has stopped, in key units a second.
constexpr double kRestingSpeed = 1e-4;
/// A drag's speed is measured over this much of its end.
constexpr double kVelocityWindow = 0.1;

} // namespace

PrefabScroller::PrefabScroller(Ref<scenegraph::PrefabComponent> component, std::string driven_key,
                               PrefabScrollerOptions options)
    : _component(component), _key(std::move(driven_key)), _options(std::move(options)),
      _pointsPerUnit(_options.pointsPerUnit) {
    const std::optional<Vector2f> own = component ? component->getDrivenKeyRange(_key) : std::nullopt;
    // A range from the options wins over the prefab's own, and 0 to 1 is the last resort. With a
    // range of 2 to 6 and a resetPos of 0.25, the key starts at 3.
    _range = _options.drivenKeyRange.value_or(own.value_or(Vector2f(0, 1)));
    moveTo(_range.x + _options.resetPos * (_range.y - _range.x));
}

double PrefabScroller::along(const input::Cursor& cursor) const {
    const PointF point = ZRGraphics::deviceToWindow(cursor.changedLocation);
    return _options.vertical ? point.y : point.x;
}

double PrefabScroller::pointsPerUnit() {
    if (_pointsPerUnit)
        return *_pointsPerUnit;
    // How far the key carries the first node that it moves, as the scene's camera shows it.
    const Ref<scenegraph::PrefabComponent> component = _component.lock();
    const Ref<scenegraph::Node> instance = component ? component->getInstance() : nullptr;
    const scenegraph::DrivenKey* key = component ? component->getPrototype()->findDrivenKey(_key) : nullptr;
    const Ref<scenegraph::Scene> scene = instance ? instance->getScene() : nullptr;
    // Nothing can be measured yet, so one unit counts as a whole window. The result is not stored,
    // which lets a later drag measure once the prefab is in a scene.
    if (!key || key->tracks.empty() || !scene)
        return _options.vertical ? ZRGraphics::getWindowSize().h : ZRGraphics::getWindowSize().w;
    const std::string& target = key->tracks.front().target();
    const Ref<scenegraph::Node> moved = target.empty() ? instance : instance->findNamedSubNode(target);
    if (!moved)
        return 1;
    const Vector2f span = component->getDrivenKeyRange(_key).value_or(Vector2f(0, 1));
    // Measuring really moves the key, so its value must be put back to _time afterwards.
    const auto positionAt = [&](double time) {
        component->setDrivenKey(_key, time);
        const PointF point = moved->getScreenPosition(*scene->getCamera());
        return _options.vertical ? point.y : point.x;
    };
    const double travel = positionAt(span.y) - positionAt(span.x);
    component->setDrivenKey(_key, _time);
    // The average over the key's own range: if the node goes from 100 to 700 points while the key
    // goes from 0 to 2, this gives 300, and a drag of 30 points moves the key by 0.1. The sign is
    // kept.
    const double perUnit = span.y != span.x ? travel / (span.y - span.x) : 0;
    // A key that barely moves the node would make onCursorMove divide by almost zero.
    _pointsPerUnit = std::abs(perUnit) > 1e-9 ? perUnit : 1.0;
    return *_pointsPerUnit;
}

double PrefabScroller::clampToRange(double time) const {
    // The range may be given in descending order, but std::clamp needs its low bound first.
    const double low = std::min(_range.x, _range.y);
    const double high = std::max(_range.x, _range.y);
    // The slack counts only during a drag. With a range of 0 to 10 and a threshold of 0.1, a drag
    // reaches -1 to 11, and other moves stay within 0 to 10.
    const double slack = _options.bounceThreshold * (high - low);
    return std::clamp(time, low - (_dragging ? slack : 0), high + (_dragging ? slack : 0));
}

void PrefabScroller::moveTo(double time) {
    _time = clampToRange(time);
    if (const Ref<scenegraph::PrefabComponent> component = _component.lock())
        component->setDrivenKey(_key, _time);
}

void PrefabScroller::onCursorDown(const input::Cursor& cursor) {
    _dragging = true;
    // The interrupted scroll's onArrival is not called.
    _animation.reset();
    _velocity = 0;
    _lastAlong = along(cursor);
    _lastTimestamp = cursor.timestamp;
}

void PrefabScroller::onCursorMove(const input::Cursor& cursor) {
    // A move without a press before it has no earlier position to compare with, so it only begins
    // the drag.
    if (!_dragging)
        return onCursorDown(cursor);
    const double position = along(cursor);
    const double sign = _options.reverseScrollDirection ? -1 : 1;
    const double delta = sign * (position - _lastAlong) / pointsPerUnit();
    moveTo(_time + delta);
    const double elapsed = cursor.timestamp - _lastTimestamp;
    // Events with equal timestamps still move the key, but give no speed to divide out.
    if (elapsed > 0) {
        const double speed = delta / elapsed;
        // A running average weighted by time: a move that took 0.02 s counts for 0.2 and the old
        // speed for 0.8, and one of 0.1 s or longer replaces it entirely.
        const double share = std::min(1.0, elapsed / kVelocityWindow);
        _velocity = _velocity * (1 - share) + speed * share;
    }
    _lastAlong = position;
    _lastTimestamp = cursor.timestamp;
}

void PrefabScroller::onCursorUp(const input::Cursor& cursor) {
    // A finger that rested before lifting should not cause a fling.
    if (_dragging && cursor.timestamp - _lastTimestamp > kVelocityWindow)
        _velocity = 0;
    _dragging = false;
    // _dragging must be false by now, so that the clamp has no slack and a key pulled too far
    // returns to the end of its range.
    moveTo(_time);
}

void PrefabScroller::onUpdate(double dt) {
    if (_animation) {
        Animation& animation = *_animation;
        animation.elapsed += dt;
        const double share = animation.seconds > 0 ? std::min(1.0, animation.elapsed / animation.seconds) : 1.0;
        // Fast at first and slow at the end: half of the time covers 0.75 of the way.
        const double eased = 1 - (1 - share) * (1 - share);
        moveTo(animation.from + (animation.to - animation.from) * eased);
        if (share >= 1) {
            // The callback is taken out and the animation cleared before the call, so that a new
            // scroll started by the callback is not wiped out.
            const std::function<void()> arrived = std::move(animation.onArrival);
            _animation.reset();
            if (arrived)
                arrived();
        }
        return;
    }
    if (_dragging || _velocity == 0)
        return;
    const double before = _time;
    moveTo(_time + _velocity * dt);
    // Exponential decay slows the speed equally over the same time however it is split into
    // frames. After 0.25 s about 0.37 of it is left.
    _velocity *= std::exp(-kFriction * dt);
    // An unchanged _time means that the key is held at the end of its range, so the fling is over.
    if (std::abs(_velocity) < kRestingSpeed || _time == before)
        _velocity = 0;
}

void PrefabScroller::setScrollPositionTo(double fraction) {
    _animation.reset();
    _velocity = 0;
    moveTo(_range.x + fraction * (_range.y - _range.x));
}

void PrefabScroller::startScrollToPos(double fraction, double seconds, std::function<void()> on_arrival) {
    _velocity = 0;
    // Clamping the target first lets the easing run its full length instead of hitting the end
    // early.
    const double target = clampToRange(_range.x + fraction * (_range.y - _range.x));
    _animation = Animation{.from = _time, .to = target, .seconds = seconds, .onArrival = std::move(on_arrival)};
}

// The inverse of setScrollPositionTo. It can leave 0 to 1 while a drag pulls past an end, and is 0
// for a range without length.
double PrefabScroller::getScrollPosition() const {
    return _range.y != _range.x ? (_time - _range.x) / (_range.y - _range.x) : 0;
}

} // namespace veldrane
