#pragma once

#include "framework/data/Listener.h"
#include "platform/rml/Element.h"

/// Each of these does nothing without an element.
namespace veldrane::RocketAnimate {

/// Moves the element's properties to those given, such as "opacity:0;". This form raises no "animationend".
void Animate(const Ref<rml::Element>& element, std::string_view id, std::string_view properties, double duration,
             std::string_view easing = "linear");
/// The callback takes the event or nothing. It replaces the element's bound "animationend" handlers and stays bound,
/// so it also hears the end of later animations.
void Animate(const Ref<rml::Element>& element, std::string_view id, std::string_view properties, double duration,
             std::string_view easing, Listener<rml::Event&> callback);

/// In seconds.
struct FadeTimes {
    double fadeIn = 1.33;
    double fadeOut = 1.33;
    double holdVisible = 3;
    double holdInvisible = 3;
};

/// An endless loop that begins by holding the element visible.
void startFadeInAndOut(const Ref<rml::Element>& element, const FadeTimes& times = {});
/// Leaves the element opaque.
void stopFadeInAndOut(const Ref<rml::Element>& element);

} // namespace veldrane::RocketAnimate
