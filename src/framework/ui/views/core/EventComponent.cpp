#include "framework/ui/views/core/EventComponent.h"

#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {

EventComponent::EventComponent(rml::Element& element, EventClass eventClass, ViewModel* model)
    : ValueComponent(element), _eventClass(std::move(eventClass)) {
    if (!KeloBridge::IsWidget(element)) {
        _binding = element.BindEvent(_eventClass.engineEvent, guard([this](rml::Event& event) { handleEvent(&event); }),
                                     rml::BindMode::Append);
    } else if (model) {
        _keloRegistration = KeloBridge::RegisterEvent(element, _eventClass.engineEvent, *model,
                                                      guard([this] { handleEvent(nullptr); }));
    }
}

void EventComponent::unbind() {
    _keloRegistration.disconnect();
    if (element() && _binding != rml::EventBinding::None)
        element()->UnbindEvent(_eventClass.engineEvent, _binding);
    ValueComponent::unbind();
}

Ref<ViewEvent> EventComponent::getEvent(rml::Event* source) {
    return _eventClass.create ? _eventClass.create(source) : Ref<ViewEvent>();
}

} // namespace veldrane
