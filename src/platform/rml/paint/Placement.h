#pragma once

#include "platform/gfx/Primitives.h"
#include "platform/rml/ElementState.h"

namespace veldrane::rml {

/// The corner of the border box in that of the parent; for a document, in the window or its frame's content box.
PointF cornerOf(const Element& element);
Vector2f scrollOffsetOf(const Element& element);

bool hasTransform(const Element& element);
/// What "transform" and "rotation" do within the element's own border box.
gfx::Affine ownTransformOf(const Element& element);

enum class Transforms { Ignore, Apply };
/// From the element's border box to the screen.
gfx::Affine screenTransformOf(const Element& element, Transforms transforms);

} // namespace veldrane::rml
