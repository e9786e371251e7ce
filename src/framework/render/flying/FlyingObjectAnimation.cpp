/*
 * Turns the parameter table of a step into an end keyframe and plays it on a flying object after a
 * delay. `Create` picks the kind, `init` must then supply the object and the callback, and
 * `animate` computes the end from the object's state and passes it to `playAnimation`. From the
 * end of the delay on, the flying object's own timer drives the step, so cancelling it takes a
 * call on that object.
 */
#include "framework/render/flying/FlyingObjectAnimation.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Random.h"
#include "framework/scene/SceneManager.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

Vector2f scaleToFit(rml::Element& element, rml::Element& target) {
    const double w = element.GetClientWidth();
    const double h = element.GetClientHeight();
    // An element without width or height would cause a division by zero, so its scale stays 1.
    if (w <= 0 || h <= 0)
        return {1, 1};
    const Vector2f stretch(target.GetClientWidth() / w, target.GetClientHeight() / h);
    if (stretch.x * h > stretch.y * w)
        return {stretch.y * w / h, stretch.y};
    return {stretch.x, stretch.x * h / w};
}

} // namespace

Ref<rml::Element> findElementOnScreen(std::string_view id) {
    const auto documents = SceneManager::GetInstance().getUIContext()->GetDocuments();
    // Goes from the last document to the first, so the topmost match wins. An empty id ends the
    // loop at once.
    for (auto document = documents.rbegin(); document != documents.rend() && !id.empty(); ++document) {
        if (Ref<rml::Element> found = (*document)->GetElementById(id))
            return found;
    }
    return nullptr;
}

PointF centerOnScreen(rml::Element& element) {
    return element.GetAbsoluteOffset() + Vector2f(element.GetOffsetWidth(), element.GetOffsetHeight()) / 2;
}

// Callers must handle an empty result; the controller goes on to the following step.
Ref<FlyingObjectAnimation> FlyingObjectAnimation::Create(const Value& step) {
    const std::string kind = step["anim"_k].text();
    const double delay = step["delay"_k].number();
    if (kind == "ExplosionFlyingObjectAnimation")
        return make<ExplosionFlyingObjectAnimation>(step, delay);
    if (kind == "GoToTargetFlyingObjectAnimation")
        return make<GoToTargetFlyingObjectAnimation>(step, delay);
    if (kind == "PulseFlyingObjectAnimation")
        return make<PulseFlyingObjectAnimation>(step, delay);
    log::error("unknown flying object animation %s", kind);
    return nullptr;
}

void FlyingObjectAnimation::init(Ref<FlyingObject> flyingObject, std::function<void()> callback) {
    _flyingObject = std::move(flyingObject);
    _callback = std::move(callback);
}

void FlyingObjectAnimation::playAnimation(FlyingObject::Keyframe end, std::string_view defaultEasing) {
    // The start is taken now, not after the delay, so the object should not be moved in between.
    // It has no extra style, so brightness and the like blend in from what the element has.
    const FlyingObject::Keyframe start{_flyingObject->offset, _flyingObject->scale};
    _delayTimer = make<ZRTimer>(_delay, [this, start, end, easing = _params["easingFunction"_k].text(defaultEasing)] {
        _flyingObject->animate(start, end, _params["duration"_k].number(), easing, _callback);
    });
}

void ExplosionFlyingObjectAnimation::animate() {
    Random& dice = Random::GetInstance();
    // The dice give whole numbers, so scales are drawn in hundredths: 0.8 and 1.25 become 80 and
    // 125, and a throw of 97 gives 0.97. Without these settings both bounds are 100 and the scale
    // is kept.
    const auto percent = [this](Key name) { return toInt(std::round(_params[name].number(1) * 100)); };
    const int reach = _params["randomOffset"_k].integer();
    const Vector2f move{double(dice.integer(-reach, reach)), double(dice.integer(-reach, reach))};
    const double factor = dice.integer(percent("randomScaleMin"_k), percent("randomScaleMax"_k)) / 100.0;
    playAnimation({_flyingObject->offset + move, _flyingObject->scale * factor}, "easeOutQuad");
}

GoToTargetFlyingObjectAnimation::GoToTargetFlyingObjectAnimation(Value params, double delay)
    : FlyingObjectAnimation(std::move(params), delay), _target(_params["targetElement"_k].as<rml::Element>()) {
    // The lookup happens on construction, so the target must be on screen when the step is
    // created, before its delay.
    if (!_target)
        _target = findElementOnScreen(_params["targetId"_k].text());
}

void GoToTargetFlyingObjectAnimation::animate() {
    if (!_target) {
        log::error("No valid target element was provided for GoToTarget animation. Cancelling.");
        // Reports the step as finished so that the flight does not hang. The callback is copied
        // first because it can start the next step, which replaces this object and would destroy
        // the function while it runs.
        if (const auto callback = _callback)
            callback();
    } else if (const Ref<rml::Element> element = _flyingObject->element) {
        const Vector2f scale = _params["scaleToTarget"_k] ? scaleToFit(*element, *_target) : Vector2f(1, 1);
        // The difference of the centres becomes the new offset and is not added to the old one.
        // Centres at (300, 200) and (100, 50) give (200, 150). Likewise the scale replaces what
        // earlier steps left.
        playAnimation({centerOnScreen(*_target) - centerOnScreen(*element), scale}, "easeInQuad");
    }
}

void PulseFlyingObjectAnimation::animate() {
    // The object stays in place and its present scale is multiplied: 2 with a multiplier of 1.5
    // ends at 3.
    const std::string style = "brightness: " + numberToText(_params["brightness"_k].number(1)) +
                              "; saturate: " + numberToText(_params["saturation"_k].number(1)) + ";";
    playAnimation({_flyingObject->offset, _flyingObject->scale * _params["scaleMultiplier"_k].number(1), style},
                  "easeOutQuad");
}

} // namespace veldrane
