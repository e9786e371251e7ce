#pragma once

#include "base/Value.h"

namespace veldrane::rml {

class Element;

/// Something that happened to an element. docs/markup.md lists the events and their parameters.
class Event final : public Object {
public:
    Event(std::string type, Element& target, Value parameters);

    const std::string& GetType() const { return _type; }
    Ref<Element> GetTargetElement() const { return _target; }
    /// The element whose listener is running; empty for a listener of the context.
    Ref<Element> GetCurrentElement() const { return _current; }

    /// `event.GetParameter("mouse_x").integer()`
    Value GetParameter(Key name) const { return _parameters[name]; }
    const Value& GetParameters() const { return _parameters; }

    /// No further element hears of the event. Stopping "textinput" also keeps the text out of the field.
    void StopPropagation() { _propagating = false; }
    bool IsPropagating() const { return _propagating; }

    /// Bindings see the parameters, "type", "target_element", "current_element" and "StopPropagation".
    Value getField(Key key) const override;

private:
    friend class Element;

    std::string _type;
    Ref<Element> _target;
    Ref<Element> _current;
    Value _parameters;
    bool _propagating = true;
};

using EventHandler = std::function<void(Event&)>;

enum class Phase { Bubble, Capture };

} // namespace veldrane::rml
