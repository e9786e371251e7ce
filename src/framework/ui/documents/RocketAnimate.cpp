/*
 * Runs named animations on elements and builds an endless fade from four of them. The end handler
 * of each step starts the next one, so the loop needs no timer and lasts until its animations are
 * cancelled. Starting it cancels an earlier loop first, because both use the same ids.
 */
#include "framework/ui/documents/RocketAnimate.h"

#include <iterator>

namespace veldrane::RocketAnimate {

namespace {

struct FadeStep {
    std::string_view id;
    std::string_view target;
    double FadeTimes::* duration;
};

/// A hold moves towards the opacity that the element has already, only to be timed by its end.
constexpr FadeStep kFadeLoop[] = {
    {"rocket_animate_wait_fade_in", "opacity:1.0;", &FadeTimes::holdVisible},
    {"rocket_animate_fade_out", "opacity:0.0;", &FadeTimes::fadeOut},
    {"rocket_animate_wait_fade_out", "opacity:0.0;", &FadeTimes::holdInvisible},
    {"rocket_animate_fade_in", "opacity:1.0;", &FadeTimes::fadeIn},
};

void runFadeStep(const Ref<rml::Element>& element, const FadeTimes& times, std::size_t index) {
    // The index only grows, and its remainder picks the step: 4 is step 0 again. The table is
    // static, so the handler may keep a reference to its step.
    const FadeStep& step = kFadeLoop[index % std::size(kFadeLoop)];
    Animate(element, step.id, step.target, times.*step.duration, "linear", [times, index, &step](rml::Event& end) {
        // The handler also hears other animations of this element, and those must not advance the
        // loop.
        if (end.GetParameter("anim_id").text(step.id) == step.id)
            runFadeStep(end.GetCurrentElement(), times, index + 1);
    });
}

} // namespace

void Animate(const Ref<rml::Element>& element, std::string_view id, std::string_view properties, double duration,
             std::string_view easing) {
    if (element)
        element->Animate(id, properties, duration, easing, false);
}

void Animate(const Ref<rml::Element>& element, std::string_view id, std::string_view properties, double duration,
             std::string_view easing, Listener<rml::Event&> callback) {
    if (!element || !callback.call)
        return Animate(element, id, properties, duration, easing);
    // Bound before the animation starts, so that even a very short one finds its handler.
    element->BindEvent("animationend", std::move(callback.call));
    element->Animate(id, properties, duration, easing, true);
}

void startFadeInAndOut(const Ref<rml::Element>& element, const FadeTimes& times) {
    stopFadeInAndOut(element);
    runFadeStep(element, times, 0);
}

void stopFadeInAndOut(const Ref<rml::Element>& element) {
    if (!element)
        return;
    for (const FadeStep& step : kFadeLoop)
        element->CancelAnimation(step.id);
    // The cancelled step may have left the opacity anywhere between 0 and 1.
    element->SetProperty("opacity", "1.0");
}

} // namespace veldrane::RocketAnimate
