#pragma once

#include "framework/ui/views/core/EventComponent.h"
#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Listens for an engine event for as long as the model has a callback for it.
class CallbackBinding : public ValueBinding {
public:
    CallbackBinding(ViewModel& model, EventClass eventClass, std::string callbackName)
        : ValueBinding(model, std::move(callbackName)), _eventClass(std::move(eventClass)) {}

    bool cameByAssignment() const override { return true; }

protected:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;

private:
    EventClass _eventClass;
};

/// The binding of an event kind's own callback.
template <class Event> class CallbackBindingOf : public CallbackBinding {
public:
    explicit CallbackBindingOf(ViewModel& model)
        : CallbackBinding(model, EventClass::Of<Event>(), Event::GetCallbackName()) {}
};

/// Gives its model a binding for each callback that needs no tag, as soon as that callback is set. A model makes its
/// factory along with its first callback.
class CallbackFactoryBinding final : public ViewBinding {
public:
    explicit CallbackFactoryBinding(ViewModel& model);

    bool cameByAssignment() const override { return true; }

private:
    void addBinding(std::string_view callbackName);

    std::vector<std::string> _served;
    Connection _watching;
};

} // namespace veldrane
