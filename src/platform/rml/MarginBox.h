#pragma once

#include "base/math/Size.h"

namespace veldrane::rml {

class Element;

/// The size of the element's margin box, as the last layout left it: what the element takes among neighbours that are
/// placed one after another by hand. Nothing when it has no box. Reading it lays the document out first.
SizeF GetMarginBoxSize(Element& element);

} // namespace veldrane::rml
