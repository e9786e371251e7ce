#pragma once

#include "base/Runtime.h"
#include "platform/kelo/Framework.h"

#include <list>

namespace veldrane {

/// Routes the game events of Kelo widgets to the callbacks that bindings have registered.
class KeloFramework final : public Singleton<KeloFramework> {
public:
    /// The row and column are -1 outside a table. In a cell, the empty tag takes what no other tag does.
    struct EventKey {
        std::string event;
        int row = -1;
        int column = -1;
        Weak<kelo::Widget> widget;
        std::string tag;
    };

    KeloFramework();

    Ref<kelo::Widget> createFromPrefab(std::string_view name, const Ref<kelo::Document>& document, kelo::Widget& parent,
                                       const Value& dataSlots) {
        return kelo::Framework::GetInstance().createFromPrefab(name, document, parent, dataSlots);
    }

    /// Of several registrations under one key, the earliest gets the events.
    Connection registerEventCallback(const EventKey& key, std::function<void()> callback);
    void unregisterEventCallback(Connection& registration) { registration.disconnect(); }

private:
    struct Registration {
        Weak<kelo::Widget> widget;
        std::string tag;
        /// Empty once it has been unregistered.
        Signal<> callback;
    };

    void _onGameEventReceived(const std::string& event, kelo::Widget& source);
    const Registration* _getRegisteredEvent(const EventKey& key) const;

    std::map<std::tuple<std::string, int, int>, std::list<Registration>> _registered_events;
    Connection _listening;
};

} // namespace veldrane
