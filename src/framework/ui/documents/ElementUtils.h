#pragma once

#include "platform/rml/Element.h"

/// Each of these does nothing, or answers false, without an element.
namespace veldrane::ElementUtils {

/// Sets the height that makes the element reach the bottom of its document.
void ExpandElementToBottom(const Ref<rml::Element>& element);
/// Does so after each "resize", in place of the element's other bound handlers of that event.
void AutoExpandElementToBottom(const Ref<rml::Element>& element);

/// The element, and then its descendants in document order.
void CallForAllElements(const Ref<rml::Element>& element, FunctionRef<void(rml::Element&)> action);

/// Looks only at the right and bottom edges of the screen.
bool IsVisibleInScreen(const Ref<rml::Element>& element);

} // namespace veldrane::ElementUtils
