#pragma once

#include "base/Signal.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/map/Path.h"

namespace veldrane::scenegraph {

/// Travels a path without end: round a closed one, and there and back along an open one. See `Node::follow`.
class PathMover final : public Object, private Animated {
public:
    /// The start node counts from 0 and wraps around.
    PathMover(const Ref<const Path>& path, int startNode);

    /// From 0 to 1 along the present segment.
    void setProgress(double progress);
    /// In world units a second.
    void start(double speed);
    void stop() { _moving = false; }

    Vector3f getPosition() const;
    /// (1, 1, 1) before the first step. It keeps its value while the mover stands.
    const Vector3f& getVelocity() const { return _velocity; }

    /// At the first step and at each turn.
    Signal<> onVelocityChanged;
    Signal<const Vector3f&> onMoved;

private:
    bool advance(double dt) override;
    Vector3f span() const { return _lap[(_segment + 1) % _lap.size()] - _lap[_segment]; }
    void updateVelocity();

    /// The nodes of one whole round; never empty.
    std::vector<Vector3f> _lap;
    double _lapLength = 0;
    std::size_t _segment = 0;
    double _progress = 0;
    double _speed = 0;
    bool _moving = false;
    Vector3f _velocity{1, 1, 1};
};

} // namespace veldrane::scenegraph
