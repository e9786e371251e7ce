/*
 * Fits elements to the bottom of their document, walks element trees and tests rendered bounds
 * against the screen. The automatic fit leaves its measuring to a timer that the "resize" handler
 * starts.
 */
#include "framework/ui/documents/ElementUtils.h"

#include "framework/engine/DeviceConfig.h"
#include "platform/app/ZRTimer.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane::ElementUtils {

namespace {

/// Setting a height costs a layout, which is not worth one pixel.
constexpr double kHeightTolerance = 1;

/// Measured once.
struct ScreenSize {
    ScreenSize() {
        const gfx::Window& window = gfx::Window::GetInstance();
        // Off tablets the window size is divided by the UI scale: 1200 at scale 2 counts as 600.
        size = window.getDimensions() * (DeviceConfig::isTablet() ? 1 : 1 / window.getUIScale());
    }

    SizeF size;
};

} // namespace

void ExpandElementToBottom(const Ref<rml::Element>& element) {
    const Ref<rml::Document> document = element ? element->GetOwnerDocument() : nullptr;
    if (!document)
        return;
    // A document 900 high and an element 200 below its top give 700. An element that starts past
    // the bottom gives a negative height, set as 0.
    const double height = document->GetClientHeight() - (element->GetAbsoluteTop() - document->GetAbsoluteTop());
    if (std::abs(height - element->GetClientHeight()) > kHeightTolerance)
        element->SetProperty("height", std::max(height, 0.0));
}

void AutoExpandElementToBottom(const Ref<rml::Element>& element) {
    if (!element)
        return;
    // The element holds this handler, so a strong reference here would keep the element alive
    // through itself.
    const auto expand = [target = Weak<rml::Element>(element)] { ExpandElementToBottom(target.lock()); };
    element->BindEvent("resize", [expand, pending = std::make_shared<ScopedTimer>()](rml::Event&) {
        // Further events add nothing while a timer is pending, since it measures only when it
        // fires.
        if (!pending->isActive())
            *pending = make<ZRTimer>(expand);
    });
}

void CallForAllElements(const Ref<rml::Element>& element, FunctionRef<void(rml::Element&)> action) {
    if (!element)
        return;
    action(*element);
    for (const Ref<rml::Element>& child : element->Children())
        CallForAllElements(child, action);
}

bool IsVisibleInScreen(const Ref<rml::Element>& element) {
    if (!element)
        return false;
    const SizeF screen = Runtime::get<ScreenSize>().size;
    const RectF bounds = element->GetRenderedBounds();
    // Across, the element's middle counts; down, its bottom edge.
    return bounds.pos.x + bounds.size.w / 2 < screen.w && bounds.pos.y + bounds.size.h < screen.h;
}

} // namespace veldrane::ElementUtils
