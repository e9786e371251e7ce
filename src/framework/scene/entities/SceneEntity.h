#pragma once

#include "platform/scenegraph/camera/Camera.h"

#include <functional>

namespace veldrane {

/// Reads the position of any object that has `getPosition`, and keeps that object alive.
class PositionSource {
public:
    PositionSource() = default;
    template <class T> PositionSource(Ref<T> object) {
        if (object)
            _read = [object] { return object->getPosition(); };
    }

    explicit operator bool() const { return bool(_read); }
    Vector3f getPosition() const { return _read(); }

private:
    std::function<Vector3f()> _read;
};

/// The same for moving an object that has `setPosition`.
class PositionTarget {
public:
    PositionTarget() = default;
    template <class T> PositionTarget(Ref<T> object) {
        if (object)
            _write = [object](const Vector3f& position) { object->setPosition(position); };
    }

    explicit operator bool() const { return bool(_write); }
    void setPosition(const Vector3f& position) const { _write(position); }

private:
    std::function<void(const Vector3f&)> _write;
};

/// Keeps the target at an offset from the source.
struct Follower {
    void cleanup() { *this = {}; }

    PositionSource source;
    PositionTarget target;
    Vector3f offset;
};

/// Reads a value, maps it and applies the result.
class Transformer {
public:
    /// `valueFunc` answers with an optional, and nothing else runs when that is empty.
    template <class Read, class Transform, class Apply>
    Transformer(Read valueFunc, Transform transformFunc, Apply applyFunc)
        : _run([=] {
              if (const auto value = valueFunc())
                  applyFunc(transformFunc(*value));
          }) {}

    void run() const {
        if (const auto functions = _run)
            functions();
    }
    /// Lets go of what the functions captured.
    void cleanup() { _run = nullptr; }

private:
    std::function<void()> _run;
};

/// A value that runs from 0 to 1 through an easing function, once its owner has set `started`.
struct TimedTransition {
    using Easing = double (*)(double);

    struct easing {
        static constexpr double linear(double t) { return t; }
        static constexpr double easeInQuad(double t) { return In(t, 2); }
        static constexpr double easeOutQuad(double t) { return Out(t, 2); }
        static constexpr double easeInOutQuad(double t) { return InOut(t, 2); }
        static constexpr double easeInCubic(double t) { return In(t, 3); }
        static constexpr double easeOutCubic(double t) { return Out(t, 3); }
        static constexpr double easeInOutCubic(double t) { return InOut(t, 3); }
        static constexpr double easeInQuart(double t) { return In(t, 4); }
        static constexpr double easeOutQuart(double t) { return Out(t, 4); }
        static constexpr double easeInOutQuart(double t) { return InOut(t, 4); }
        static constexpr double easeInQuint(double t) { return In(t, 5); }
        static constexpr double easeOutQuint(double t) { return Out(t, 5); }
        static constexpr double easeInOutQuint(double t) { return InOut(t, 5); }

    private:
        static constexpr double In(double t, int power) { return power == 0 ? 1 : t * In(t, power - 1); }
        static constexpr double Out(double t, int power) { return 1 - In(1 - t, power); }
        static constexpr double InOut(double t, int power) {
            return t < 0.5 ? In(2 * t, power) / 2 : 1 - In(2 - 2 * t, power) / 2;
        }
    };

    Easing easingFunc = easing::linear;
    /// In seconds. Without one, the first update gives the end value.
    double duration = 0;
    std::function<void()> onEnd;

    bool started = false;
    bool ended = false;
    /// The system time of the first update.
    std::optional<double> startTs;
    /// How far it has come, before easing.
    double currentX = 0;
};

/// Keeps a camera looking at a target.
struct SceneCameraFocus {
    void cleanup() { *this = {}; }

    Ref<scenegraph::Camera> camera;
    PositionSource target;
    Vector3f up{0, 1, 0};
};

/// A bundle of components. A system reads one only while `SceneRegistry` lists the entity for it.
struct SceneEntity final : Object {
    std::optional<Follower> follower;
    std::optional<Transformer> transformer;
    std::optional<TimedTransition> timedTransition;
    /// The eased value of the timed transition.
    double xvalue = 0;
    std::optional<SceneCameraFocus> sceneCameraFocus;
    /// Where the focused camera is put before it is aimed.
    PositionSource sceneCameraFocusFollower;
};

} // namespace veldrane
