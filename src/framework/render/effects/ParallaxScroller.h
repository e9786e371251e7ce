#pragma once

#include "platform/rml/Element.h"

/// Backgrounds that scroll behind an element at `multiplier` times its speed. Each call adds one, for as long as the
/// document lives. The foreground needs a "z-index" above 0.
namespace veldrane::ParallaxScroller {

void WithClass(rml::Element& foreground, std::string_view backgroundClass, double multiplier);
/// The images repeat in turn, and more are added as the foreground grows.
void WithImage(rml::Element& foreground, std::vector<std::string> images, double multiplier,
               std::string_view frameClass = {}, std::string imageClass = {});
/// `background` is a `tableview`. Without a multiplier, the two reach their ends together.
void WithElement(rml::Element& foreground, rml::Element& background, std::optional<double> multiplier = {},
                 std::function<void()> heightAdjuster = {});

} // namespace veldrane::ParallaxScroller
