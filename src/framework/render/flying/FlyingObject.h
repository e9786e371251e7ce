#pragma once

#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// An element that is moved by a chain of animations, each starting where the last one left it.
class FlyingObject final : public Object {
public:
    struct Keyframe {
        std::string toString() const;

        /// From the element's place in the layout.
        Vector2f offset;
        Vector2f scale{1, 1};
        /// Further declarations.
        std::string style = {};
    };

    static constexpr std::string_view kAnimationName = "flying_object_animation";

    explicit FlyingObject(Ref<rml::Element> element) : element(std::move(element)) {}

    void animate(const Keyframe& start, const Keyframe& end, double duration, std::string_view easing,
                 std::function<void()> callback = {});
    /// Stops it for good. The callback of a running animation is never called.
    void cancel();

    /// Empty once cancelled.
    Ref<rml::Element> element;
    /// As the last finished animation left them.
    Vector2f offset;
    Vector2f scale{1, 1};

private:
    ScopedTimer _animateTimer;
};

} // namespace veldrane
