#pragma once

#include "base/Value.h"
#include "base/math/Vector.h"
#include "platform/app/ZRTimer.h"

#include <deque>

namespace veldrane {

namespace scenegraph {
class Camera;
}
class SceneBase;

/// Plays queued shakes and rolls on a scene's camera, which comes back to where it stood when this was made.
class CameraBehavior final {
public:
    static constexpr std::string_view kShake = "shake";
    static constexpr std::string_view kRotation = "rotation";

    explicit CameraBehavior(const SceneBase& scene);

    void setMaxZoomOut(double step) { _tuning.maxZoomOut = step; }
    void setMaxRotation(double degrees) { _tuning.maxRotationDegrees = degrees; }
    void initalizeValue() { _tuning = {}; }

    /// A record has "behavior" and "duration" in milliseconds. Its "maxrotation", "maxroom", "zoomspeed", "rotation",
    /// "move" and "zoom" also hold for those that follow.
    void pushShakeBehavior(Value record);
    void startShakeBehaviors(double seconds);
    void popShakeBehavior();
    void updateCameraBehavior(double dt);
    bool isRunning() const { return !_running.empty(); }
    /// Leaves the camera where it is.
    void clear();
    void clearShakeTimer() { _startTimer.cancel(); }

private:
    struct Tuning {
        double maxZoomOut = 3;
        double maxRotationDegrees = 5;
        double zoomSpeed = 1;
        double rotationValue = 1;
        double moveValue = 1;
        double zoomValue = 1;
    };
    struct Pose {
        Vector3f position;
        double rollDegrees = 0;
    };

    Pose effectBehaviorShake(double dt, const Vector3f& position);
    Pose effectBehaviorRotation(double dt, const Vector3f& position);

    Ref<scenegraph::Camera> _camera;
    Vector3f _restPosition;
    ScopedTimer _startTimer;
    std::deque<Value> _queue;
    std::string _running;
    double _timeLeft = 0;
    double _phase = 0;
    Tuning _tuning;
};

} // namespace veldrane
