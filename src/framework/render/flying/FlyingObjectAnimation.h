#pragma once

#include "framework/render/flying/FlyingObject.h"

namespace veldrane {

/// One step of a flight. Its parameters are a table with "duration", "easingFunction" and the kind's own settings.
class FlyingObjectAnimation : public Object {
public:
    /// The kind that "anim" names, delayed by "delay". Empty, with an error, for an unknown name.
    static Ref<FlyingObjectAnimation> Create(const Value& step);

    FlyingObjectAnimation(Value params, double delay) : _params(std::move(params)), _delay(delay) {}

    void init(Ref<FlyingObject> flyingObject, std::function<void()> callback);
    /// Starts after the delay, and calls back at its end.
    virtual void animate() = 0;
    /// An animation that is past its delay goes on.
    void cancel() { _delayTimer.cancel(); }

protected:
    using Object::init;

    /// Starts from where the object is.
    void playAnimation(FlyingObject::Keyframe end, std::string_view defaultEasing);

    Value _params;
    Ref<FlyingObject> _flyingObject;
    std::function<void()> _callback;

private:
    double _delay;
    ScopedTimer _delayTimer;
};

/// Moves by up to "randomOffset" pixels each way, and scales by between "randomScaleMin" and "randomScaleMax".
class ExplosionFlyingObjectAnimation final : public FlyingObjectAnimation {
public:
    using FlyingObjectAnimation::FlyingObjectAnimation;

    void animate() override;
};

/// Flies to the centre of "targetElement", or else of the element "targetId", and with "scaleToTarget" fits itself to
/// it.
class GoToTargetFlyingObjectAnimation final : public FlyingObjectAnimation {
public:
    GoToTargetFlyingObjectAnimation(Value params, double delay);

    void animate() override;

private:
    Ref<rml::Element> _target;
};

/// Grows by "scaleMultiplier", and takes on "brightness" and "saturation".
class PulseFlyingObjectAnimation final : public FlyingObjectAnimation {
public:
    using FlyingObjectAnimation::FlyingObjectAnimation;

    void animate() override;
};

/// The element of that id in the topmost document on screen that has one.
Ref<rml::Element> findElementOnScreen(std::string_view id);
PointF centerOnScreen(rml::Element& element);

} // namespace veldrane
