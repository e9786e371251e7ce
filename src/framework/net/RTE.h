#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <string>

/// The real-time events that the server pushes, by name.
namespace veldrane::RTE {

/// The payload may be absent.
using Observer = std::function<void(const std::string& event, const Value& payload)>;

/// Observes until the connection is dropped.
Connection addObserver(const std::string& event, Observer observer);

/// Whether anything observes the event now.
bool isObserved(const std::string& event);

/// Calls the event's observers. One that throws is reported and does not keep the event from the others.
void dispatch(const std::string& event, const Value& payload);

} // namespace veldrane::RTE
