#pragma once

#include <functional>
#include <string>

/// Callbacks at absolute server times, at most one for each key. Of several that are due at once the latest runs first.
namespace veldrane::NotificationTimerQueue {

/// Replaces what the key had. A time that has come runs the callback within this call.
void AddOrUpdate(const std::string& notifString, double timestamp, std::function<void()> callback);
void Cancel(const std::string& notifString);

} // namespace veldrane::NotificationTimerQueue
