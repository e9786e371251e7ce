#pragma once

#include "framework/ui/views/core/ViewComponent.h"

namespace veldrane {

/// An engine event, and how to make a view event of it.
struct EventClass {
    template <class Event> static EventClass Of() {
        return {Event::GetEngineEvent(), [](rml::Event* source) -> Ref<ViewEvent> { return make<Event>(source); }};
    }

    std::string engineEvent;
    /// Kelo widgets give no source. An empty result fires nothing.
    std::function<Ref<ViewEvent>(rml::Event* source)> create;
};

/// Turns one engine event of its element into view events.
class EventComponent : public ValueComponent {
public:
    /// On a Kelo widget it listens only if it is given the model, which says what the event is registered under.
    EventComponent(rml::Element& element, EventClass eventClass, ViewModel* model = nullptr);

    void unbind() override;

protected:
    virtual void handleEvent(rml::Event* source) { fireEvent(getEvent(source)); }
    virtual Ref<ViewEvent> getEvent(rml::Event* source);
    void updateElement(const std::string& /*text*/, const Value& /*value*/) override {}

private:
    EventClass _eventClass;
    rml::EventBinding _binding = rml::EventBinding::None;
    Connection _keloRegistration;
};

} // namespace veldrane
