#pragma once

#include "framework/core/events/LuaEvent.h"

#include <functional>

/// The once-a-frame update, for everything above the platform. A listener that needs the time asks the Clock.
namespace veldrane::ZRApplication {

/// Joins the application's frame. Adding the first listener does so too.
void Init();

/// The listener stays for as long as the connection does. If it throws, that is reported and the others still run.
Connection AddUpdateListener(std::function<void()> listener);
inline void RemoveUpdateListener(Connection& listener) {
    listener.disconnect();
}

/// For listeners that are methods of an Object; they run after those of `AddUpdateListener`.
LuaEvent<>& updateEvent();

void TriggerUpdateEventCallbacks();

} // namespace veldrane::ZRApplication
