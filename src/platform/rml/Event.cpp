/*
 * Builds events and exposes their fields to bindings by key, with the built-in names taking
 * precedence over parameters of the same name.
 */
#include "platform/rml/Event.h"

#include "platform/rml/Element.h"

namespace veldrane::rml {

Event::Event(std::string type, Element& target, Value parameters)
    : _type(std::move(type)), _target(&target), _parameters(std::move(parameters)) {}

Value Event::getField(Key key) const {
    if (key == "type"_k)
        return _type;
    if (key == "target_element"_k)
        return _target;
    if (key == "current_element"_k)
        return _current;
    // The function holds a reference, so the event lives as long as the function does.
    if (key == "StopPropagation"_k)
        return Value::function([event = Ref<Event>(const_cast<Event*>(this))] { event->StopPropagation(); });
    return _parameters[key];
}

} // namespace veldrane::rml
