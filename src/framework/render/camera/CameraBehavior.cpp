/*
 * Plays camera effects from a queue of records. Pushing only queues; the start timer pops the
 * first record, and from then on each update moves the camera and pops the next record once the
 * current one's time is up. An empty `_running` means that nothing plays.
 */
#include "framework/render/camera/CameraBehavior.h"

#include "framework/scene/SceneBase.h"

#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

constexpr double kShakeSpeed = 12;
constexpr double kShakeStep = 8;
constexpr double kRollSpeed = 30;
constexpr double kRollDegrees = 2;
constexpr double kZoomStep = 20;

} // namespace

CameraBehavior::CameraBehavior(const SceneBase& scene)
    : _camera(scene.getCamera()), _restPosition(_camera->getPosition()) {
    initalizeValue();
}

void CameraBehavior::pushShakeBehavior(Value record) {
    // An empty name marks the idle state, so popping such a record would stop the updates with
    // others still queued.
    if (!record["behavior"_k].text().empty())
        _queue.push_back(std::move(record));
}

void CameraBehavior::startShakeBehaviors(double seconds) {
    _startTimer = make<ZRTimer>(seconds, [this] { popShakeBehavior(); });
}

void CameraBehavior::popShakeBehavior() {
    if (_queue.empty()) {
        _camera->setPosition(_restPosition);
        return clear();
    }
    const Value record = _queue.front();
    _queue.pop_front();
    _phase = 0;
    _running = record["behavior"_k].text();
    _timeLeft = record["duration"_k].number() / 1000;
    // The current value is the fallback, which is how a setting carries over: after a record with
    // "move" 2, one without "move" also moves by 2.
    _tuning = {.maxZoomOut = record["maxroom"_k].number(_tuning.maxZoomOut),
               .maxRotationDegrees = record["maxrotation"_k].number(_tuning.maxRotationDegrees),
               .zoomSpeed = record["zoomspeed"_k].number(_tuning.zoomSpeed),
               .rotationValue = record["rotation"_k].number(_tuning.rotationValue),
               .moveValue = record["move"_k].number(_tuning.moveValue),
               .zoomValue = record["zoom"_k].number(_tuning.zoomValue)};
}

void CameraBehavior::updateCameraBehavior(double dt) {
    if (!isRunning())
        return;
    Pose pose{_camera->getPosition()};
    // A record with any other name moves nothing and acts as a pause of its duration.
    if (_running == kShake)
        pose = effectBehaviorShake(dt, pose.position);
    else if (_running == kRotation)
        pose = effectBehaviorRotation(dt, pose.position);

    _timeLeft -= dt;
    if (_timeLeft <= 0) {
        // Replaces the last step, so that position and roll are both back at rest before the next
        // effect.
        pose = {_restPosition};
        popShakeBehavior();
    }
    _camera->setRotation(Quaternion({0, 0, 1}, pose.rollDegrees * std::numbers::pi / 180));
    _camera->setPosition(pose.position);
}

void CameraBehavior::clear() {
    clearShakeTimer();
    _running.clear();
    _queue.clear();
}

CameraBehavior::Pose CameraBehavior::effectBehaviorShake(double dt, const Vector3f& position) {
    _phase += kShakeSpeed * dt;
    // The step is added to where the camera stands now, and its direction turns with the phase. A
    // first update of 0.25 s gives phase 3 and a step of 8 in the direction of angle -6 radians.
    return {position + Vector3f(std::cos(2 * _phase), -std::sin(2 * _phase), 0) * (kShakeStep * _tuning.moveValue)};
}

CameraBehavior::Pose CameraBehavior::effectBehaviorRotation(double dt, const Vector3f& position) {
    _phase += kRollSpeed * dt;
    // With the default tuning and a phase of a quarter turn, the zoom step of 20 is cut to 3,
    // while the roll of 2 degrees stays under its limit of 5.
    const double step =
        std::min(kZoomStep * _tuning.zoomValue * std::sin(_tuning.zoomSpeed * _phase), _tuning.maxZoomOut);
    const double roll = std::min(kRollDegrees * _tuning.rotationValue * std::sin(_phase), _tuning.maxRotationDegrees);
    return {position + Vector3f(0, 0, step), roll};
}

} // namespace veldrane
