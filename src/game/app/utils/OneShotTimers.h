#pragma once

#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veldrane {

/// The named one-shot timers of one owner, which keeps this as a member. A timer stays under its name after it has
/// fired, until it is cleaned up or replaced; none of them calls back once the owner is gone.
class OneShotTimers {
public:
    OneShotTimers() = default;
    OneShotTimers(const OneShotTimers&) = delete;
    OneShotTimers& operator=(const OneShotTimers&) = delete;
    ~OneShotTimers() { cleanupOneShotTimers(); }

    /// Cancels and forgets all of them.
    void cleanupOneShotTimers();
    bool has(std::string_view name) const { return _timers.contains(name); }
    /// Whether the timer of that name is still to fire.
    bool isPending(std::string_view name) const;

private:
    friend void createOneShotTimer(OneShotTimers&, const std::string&, double, std::function<void()>, bool);
    friend void cleanupOneShotTimer(OneShotTimers&, std::string_view);

    std::map<std::string, Ref<ZRTimer>, std::less<>> _timers;
};

/// Starts a timer under that name, in place of one already there; with `no_recreate`, one already there (fired or
/// not) stays and nothing starts.
void createOneShotTimer(OneShotTimers& owner, const std::string& name, double seconds, std::function<void()> callback,
                        bool no_recreate = false);
/// A name that the owner never had is an error in the log.
void cleanupOneShotTimer(OneShotTimers& owner, std::string_view name);

} // namespace veldrane
