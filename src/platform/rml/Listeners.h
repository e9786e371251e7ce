#pragma once

#include "platform/rml/Element.h"

#include <map>

namespace veldrane::rml {

/// The event listeners of one element or context.
class Listeners {
public:
    Connection add(std::string_view type, EventHandler handler, Phase phase);
    bool has(std::string_view type) const;
    void emit(Event& event, Phase phase) const;

    /// A handler already bound for the event keeps its binding, which is given again.
    EventBinding bind(std::string_view type, EventHandler handler);
    /// An empty type stands for all events, and `None` for all their handlers. Returns whether there was any.
    bool unbind(std::string_view type, EventBinding binding = EventBinding::None);
    void clear();

private:
    struct Channel {
        Signal<Event&> bubble, capture;
    };

    struct Bound {
        std::string type;
        EventBinding id;
        const void* handler;
        Connection connection;
    };

    std::map<std::string, Channel, std::less<>> _channels;
    std::vector<Bound> _bound;
    std::uint32_t _lastBinding = 0;
};

} // namespace veldrane::rml
