#pragma once

#include "platform/gfx/ColorShift.h"
#include "platform/rml/paint/Placement.h"

namespace veldrane::rml {

/// What an element's own style and that of its ancestors do to its colours.
struct Effects {
    gfx::Rgba tint = gfx::kWhite;
    double opacity = 1, brightness = 1;
    gfx::ColorShift shift;

    bool operator==(const Effects&) const = default;
};

/// One step of drawing.
struct DisplayItem {
    enum class Part { Box, Text, ScrollIndicator };

    Element* element;
    Part part;
    /// From the element's border box to the screen.
    gfx::Affine transform;
    /// On the screen.
    RectF clip;
    Effects effects;

    bool operator==(const DisplayItem&) const = default;
};

/// From the back to the front. It is good until the tree next changes.
using DisplayList = std::vector<DisplayItem>;

/// Brings the document up to date and lists what shows of it and of its iframes, in stacking order.
DisplayList buildDisplayList(Document& document);

} // namespace veldrane::rml
