/*
 * Takes every game event from Kelo and calls at most one callback for it. Registrations are
 * grouped by event name, row and column, and within a group the widget and tag decide.
 * Disconnecting only empties a registration's signal; lookups skip such entries, and the next
 * registration in that group removes them.
 */
#include "framework/ui/views/kelo/KeloFramework.h"

#include "base/StackTrace.h"
#include "framework/engine/ZrengineClient.h"

namespace veldrane {

KeloFramework::KeloFramework()
    : _listening(kelo::Framework::GetInstance().onGameEvent.connect(
          [this](const std::string& event, kelo::Widget& source) { _onGameEventReceived(event, source); })) {}

Connection KeloFramework::registerEventCallback(const EventKey& key, std::function<void()> callback) {
    if (!callback) {
        ZrengineClient::AlertInfo("KeloFramework_class", "Non-function callback provided to registerEventCallback.\n%s",
                                  stackTrace());
        return {};
    }
    std::list<Registration>& registrations = _registered_events[{key.event, key.row, key.column}];
    registrations.remove_if([](const Registration& registration) { return registration.callback.empty(); });
    registrations.push_back({key.widget, key.tag, {}});
    // Connected only once the entry is in the list, whose nodes stay where they are when others
    // come and go.
    return registrations.back().callback.connect(std::move(callback));
}

const KeloFramework::Registration* KeloFramework::_getRegisteredEvent(const EventKey& key) const {
    const auto found = _registered_events.find({key.event, key.row, key.column});
    // An expired widget must not get as far as the comparison, where it could equal a registration
    // whose widget has expired too.
    if (found == _registered_events.end() || key.widget.expired())
        return nullptr;
    const auto tagged = [&](std::string_view tag) -> const Registration* {
        for (const Registration& registration : found->second) {
            if (!registration.callback.empty() && registration.widget.get() == key.widget.get() &&
                registration.tag == tag)
                return &registration;
        }
        return nullptr;
    };
    const Registration* exact = tagged(key.tag);
    // In row 2, an event tagged "buy" that has no registration of its own goes to the one with an
    // empty tag. Outside a table there is no such fallback.
    return exact || key.row == -1 ? exact : tagged("");
}

void KeloFramework::_onGameEventReceived(const std::string& event, kelo::Widget& source) {
    Ref<kelo::Widget> widget = source.isPrefab() ? source.getPrefabRoot() : Ref(&source);
    const bool inCell = source.getRow() != -1 && source.getColumn() != -1;
    // Cell registrations name the table as their widget, so the search climbs to it, while row,
    // column and tag stay those of the source. Without a table above, the widget ends up empty and
    // the event is dropped.
    while (inCell && widget && !widget.as<kelo::Table>())
        widget = widget->getParent();
    if (const Registration* found =
            _getRegisteredEvent({event, source.getRow(), source.getColumn(), widget, source.getTag()}))
        found->callback.emit();
}

} // namespace veldrane
