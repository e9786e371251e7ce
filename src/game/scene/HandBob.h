#pragma once

namespace veldrane {

namespace scenegraph {
class SpriteNode;
}

/// Bobs a scene's pointing hand: each frame its sprite moves a step up or down within the hand's node, and turns back
/// at a bound either side of where the node stands.
class HandBob {
public:
    constexpr HandBob(double step, double bound) : _step(step), _bound(bound) {}

    /// Moves the hand on by one frame's step.
    void advance(scenegraph::SpriteNode& hand);

private:
    double _step;
    double _bound;
    double _at = 0;
    int _direction = 1;
};

} // namespace veldrane
