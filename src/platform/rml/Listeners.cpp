/*
 * Stores an element's handlers by event type, with separate signals for capture and bubbling.
 * Handlers that are bound also go into a list, which lets them be found again by type, id or
 * identity.
 */
#include "platform/rml/Listeners.h"

#include "base/Errors.h"

#include <algorithm>

namespace veldrane::rml {

Connection Listeners::add(std::string_view type, EventHandler handler, Phase phase) {
    Channel& channel = _channels[std::string(type)];
    auto& signal = phase == Phase::Capture ? channel.capture : channel.bubble;
    return signal.connect([handler = std::move(handler)](Event& event) { protect([&] { handler(event); }); });
}

bool Listeners::has(std::string_view type) const {
    const auto found = _channels.find(type);
    return found != _channels.end() && !(found->second.bubble.empty() && found->second.capture.empty());
}

void Listeners::emit(Event& event, Phase phase) const {
    if (const auto found = _channels.find(event.GetType()); found != _channels.end())
        (phase == Phase::Capture ? found->second.capture : found->second.bubble).emit(event);
}

EventBinding Listeners::bind(std::string_view type, EventHandler handler) {
    // The identity is read here because the handler is moved away below. Binding the same handler
    // to a type again returns the existing id while its connection lasts.
    const void* identity = handler.identity();
    const auto same = std::ranges::find_if(_bound, [&](const Bound& bound) {
        return bound.type == type && bound.handler == identity && bound.connection.connected();
    });
    if (same != _bound.end())
        return same->id;
    const auto id = static_cast<EventBinding>(++_lastBinding);
    _bound.push_back({std::string(type), id, identity, add(type, std::move(handler), Phase::Bubble)});
    return id;
}

bool Listeners::unbind(std::string_view type, EventBinding binding) {
    // What a handler has captured may come back here as it is destroyed, so the list is in order by then.
    std::vector<Bound> all = std::exchange(_bound, {});
    for (Bound& bound : all) {
        // An empty type or None matches everything. Survivors move back into the list, so a
        // shorter list means that something was removed.
        if ((!type.empty() && bound.type != type) || (binding != EventBinding::None && bound.id != binding))
            _bound.push_back(std::move(bound));
    }
    return _bound.size() < all.size();
}

void Listeners::clear() {
    // The channels are moved out first, so their handlers are destroyed at the end, when both
    // members are already empty.
    const auto channels = std::exchange(_channels, {});
    unbind({});
}

} // namespace veldrane::rml
