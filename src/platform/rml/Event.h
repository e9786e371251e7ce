#pragma once

#include "base/Value.h"

#include <concepts>
#include <functional>
#include <memory>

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

/// What a listener calls. Copies of one handler are the same handler, which `BindEvent` registers only once for an
/// event of an element; two handlers made from one lambda apart are two.
class EventHandler {
public:
    EventHandler() = default;
    EventHandler(std::nullptr_t) {}
    template <class F>
        requires(!std::same_as<std::decay_t<F>, EventHandler> && std::invocable<F&, Event&>)
    EventHandler(F&& function) : _call(std::make_shared<std::function<void(Event&)>>(std::forward<F>(function))) {}

    void operator()(Event& event) const { (*_call)(event); }
    explicit operator bool() const { return _call && *_call; }
    const void* identity() const { return _call.get(); }

private:
    std::shared_ptr<const std::function<void(Event&)>> _call;
};

enum class Phase { Bubble, Capture };

} // namespace veldrane::rml
