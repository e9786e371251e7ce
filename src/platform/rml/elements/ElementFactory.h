#pragma once

#include "platform/rml/Element.h"

namespace veldrane::rml {

/// `tag` is in lower case. One that the engine does not know gives a plain element.
Ref<Element> createElement(std::string tag, Document* owner);

} // namespace veldrane::rml
