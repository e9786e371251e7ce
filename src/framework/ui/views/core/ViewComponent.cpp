/*
 * Carries values down to components and events up from them. A compound hands each value to its
 * parts in the order they were added, and fires their events as its own.
 */
#include "framework/ui/views/core/ViewComponent.h"

#include "base/ShownText.h"

namespace veldrane {

void ComponentInterface::fireEvent(const Ref<ViewEvent>& event) {
    if (event)
        _onEvent.emit(*event);
}

void ValueComponent::setValue(Key /*key*/, const Value& value) {
    // A value that arrives after `unbind` is dropped.
    if (element())
        updateElement(shownText(value), value);
}

void CompoundComponent::addComponent(Ref<ComponentInterface> component) {
    _forwarding += component->addListener([this](ViewEvent& event) { fireEvent(&event); });
    _components.push_back(std::move(component));
}

void CompoundComponent::setValue(Key key, const Value& value) {
    for (const Ref<ComponentInterface>& component : _components)
        component->setValue(key, value);
}

void CompoundComponent::unbind() {
    // Forwarding ends first, so an event that a part fires while unbinding does not leave the
    // compound.
    _forwarding.clear();
    for (const Ref<ComponentInterface>& component : _components)
        component->unbind();
}

} // namespace veldrane
