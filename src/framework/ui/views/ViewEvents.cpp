/*
 * Fills events from the engine event behind them, and puts layout events under the document's
 * layout lock. Without a source the fields keep their defaults, so that code can raise these
 * events itself.
 */
#include "framework/ui/views/ViewEvents.h"

#include "framework/ui/views/ViewModel.h"
#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {

void LayoutViewEvent::willFire(ViewModel& model) {
    const Ref<rml::Element> element = model.getImpl();
    // An unbound model or a widget leaves `_locked` empty, so that `didFire` has nothing to
    // unlock.
    if (!element || KeloBridge::IsWidget(*element))
        return;
    _locked = element->GetOwnerDocument();
    if (_locked)
        _locked->LockLayout(true);
}

void LayoutViewEvent::didFire(ViewModel& /*model*/) {
    if (const Ref<rml::Document> locked = std::move(_locked))
        locked->LockLayout(false);
}

MouseEvent::MouseEvent(std::string_view name, rml::Event* source) : ViewEvent(name), engineEvent(source) {
    if (!source)
        return;
    x = source->GetParameter("mouse_x"_k).integer();
    y = source->GetParameter("mouse_y"_k).integer();
    targetElement = source->GetTargetElement();
}

void MouseEvent::stopPropagation() {
    if (engineEvent)
        engineEvent->StopPropagation();
}

FocusChangeEvent::FocusChangeEvent(std::string_view name, rml::Event* source) : ViewEvent(name) {
    if (!source)
        return;
    // An event without a "target" element, or with something else under that name, falls back to
    // the element it was aimed at.
    target = source->GetParameter("target"_k).as<rml::Element>();
    if (!target)
        target = source->GetTargetElement();
}

HorizontalPageEvent::HorizontalPageEvent(rml::Event* source)
    : HorizontalPageEvent(source ? source->GetParameter("page"_k).integer() : 0) {}

AnimationEvent::AnimationEvent(std::string_view name, rml::Event* source)
    : ViewEvent(name), animation_name(source ? source->GetParameter("anim_id"_k).text() : "") {}

} // namespace veldrane
