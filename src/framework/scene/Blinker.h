#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <span>

namespace veldrane {

namespace scenegraph {
class Camera;
class Sprite;
} // namespace scenegraph

class SceneBase;

/// Makes sprites flash by drawing them once more, additively. It must not outlive its scene.
class Blinker {
public:
    struct Oscillation {
        double value = 0;
        /// 1 or -1.
        int direction = 1;
    };

    explicit Blinker(SceneBase& scene) : _scene(scene) {}

    /// For the scene's `onDraw`. `pct` is the share of the colour to add. The sprites keep that tint afterwards.
    void onDraw(const scenegraph::Camera& camera, const Vector3f& additive_pos,
                std::span<const Ref<scenegraph::Sprite>> sprites, const ColorB& color, double pct) const;
    /// Moves a value on that bounces between 0 and 1.
    static Oscillation processOscillateBlink(double dt, double value, int direction, double speed);

private:
    SceneBase& _scene;
};

} // namespace veldrane
