#pragma once

#include "base/Signal.h"
#include "platform/app/ZRTimer.h"

#include <map>
#include <string>

namespace veldrane {

class SyncedClass;

/// Named timers and synced-class listeners that are set up one by one and released together. A refusal changes nothing
/// and is logged as a warning.
class ListenerState final : public Object {
public:
    /// A repeating timer also calls back at once.
    bool setupTimer(std::string_view name, std::function<void()> callback, double interval = 1, bool repeating = true);
    bool setupClassListener(SyncedClass& model, std::function<void()> callback);
    bool cleanupTimer(std::string_view name);
    bool cleanupClassListener(SyncedClass& model);
    /// The timers, and then the listeners.
    void cleanupAll();

private:
    std::map<std::string, ScopedTimer> _timers;
    std::map<const SyncedClass*, Connection> _listeners;
};

} // namespace veldrane
