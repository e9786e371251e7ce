/*
 * Runs a keyframe animation on an element and, beside it, a timer of the same duration that
 * records the end state and reports completion.
 */
#include "framework/render/flying/FlyingObject.h"

#include "base/Printf.h"

namespace veldrane {

std::string FlyingObject::Keyframe::toString() const {
    return formatText("transform: translate3d(%.4f, %.4f, 0) scale3d(%.4f, %.4f, 1); %s", offset.x, offset.y, scale.x,
                      scale.y, style);
}

void FlyingObject::animate(const Keyframe& start, const Keyframe& end, double duration, std::string_view easing,
                           std::function<void()> callback) {
    if (!element)
        return;
    element->AnimateKeyframes(kAnimationName, "0% { " + start.toString() + " } 100% { " + end.toString() + " }",
                              duration, easing);
    _animateTimer = make<ZRTimer>(duration, guard([this, end, callback = std::move(callback)] {
                                      // The end state is stored before the callback, which may
                                      // start the next animation and read it as its starting
                                      // point.
                                      offset = end.offset;
                                      scale = end.scale;
                                      if (callback)
                                          callback();
                                  }));
}

void FlyingObject::cancel() {
    // Dropping the timer keeps the callback from running, and emptying `element` turns later calls
    // of `animate` into no-ops.
    _animateTimer.cancel();
    if (element)
        std::exchange(element, nullptr)->CancelAnimation(kAnimationName);
}

} // namespace veldrane
