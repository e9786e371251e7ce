/*
 * Turns a path's nodes into one cyclic lap and walks it at a steady speed. Each step spends its
 * distance segment by segment, announcing a changed velocity on the way and the position once at
 * the end.
 */
#include "platform/scenegraph/map/PathMover.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace veldrane::scenegraph {

PathMover::PathMover(const Ref<const Path>& path, int startNode) {
    for (const Path::Point& node : path->nodes)
        _lap.push_back(node.position);
    if (_lap.empty())
        _lap.emplace_back();
    const std::size_t count = _lap.size();
    // An open path returns through its inner nodes: A B C D becomes A B C D C B, and the wrap back
    // to A closes the round.
    for (std::size_t index = count - 1; !path->closed && index > 1; --index)
        _lap.push_back(_lap[index - 1]);

    // The member itself counts here because span() reads it; the real start segment is set
    // afterwards.
    for (_segment = 0; _segment < _lap.size(); ++_segment)
        _lapLength += span().getLength();
    _segment = static_cast<std::size_t>(std::max(startNode, 0)) % count;
}

void PathMover::setProgress(double progress) {
    _progress = clamp(progress, 0, 1);
}

void PathMover::start(double speed) {
    _speed = std::max(speed, 0.0);
    _moving = true;
    wake(this);
}

Vector3f PathMover::getPosition() const {
    return _lap[_segment] + span() * _progress;
}

bool PathMover::advance(double dt) {
    if (!_moving)
        return false;

    double distance = _speed * dt;
    // Drops surplus rounds but keeps one, so that a long step still passes each turn: on a lap of
    // 10, a distance of 25 becomes 15.
    if (distance > _lapLength)
        distance = _lapLength + std::fmod(distance, std::max(_lapLength, kF32Tolerance));
    while (_moving && _lapLength > kF32Tolerance) {
        const double length = span().getLength();
        const double left = length * (1 - _progress);
        if (left > 0)
            updateVelocity();
        // A handler of onVelocityChanged may have called stop().
        if (!_moving)
            break;
        if (distance < left) {
            _progress += distance / length;
            break;
        }
        distance -= left;
        _segment = (_segment + 1) % _lap.size();
        _progress = 0;
    }
    onMoved.emit(getPosition());
    return _moving;
}

void PathMover::updateVelocity() {
    const Vector3f velocity = span().normalize() * _speed;
    if ((velocity - _velocity).getLength() < kF32Tolerance)
        return;
    _velocity = velocity;
    onVelocityChanged.emit();
}

} // namespace veldrane::scenegraph
