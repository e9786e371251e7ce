#pragma once

#include "game/city/timers/CityTimerBase.h"

/// Keeps the city's timers in the bar's order, with placeholders where a queue is idle.
namespace veldrane::CityTimerManager {

using TimerList = std::vector<Ref<CityTimerBase>>;

struct Kind {
    std::string_view name;
    bool (*CanSync)(const Object& data);
    Ref<CityTimerBase> (*create)(const std::string& key, const Ref<Object>& data);
};

template <class T> Kind KindOf() {
    return {T::kName, &T::CanSync,
            [](const std::string& key, const Ref<Object>& data) -> Ref<CityTimerBase> { return make<T>(key, data); }};
}

/// Only the first call does anything.
void Init();

/// Empty data says that the key is gone.
void SyncTimer(const Kind& kind, const std::string& key, const Ref<Object>& data);
/// Without a key, all timers of the kind. No listener is told.
void RemoveTimer(std::string_view kindName, const std::optional<std::string>& key = {});

TimerList GetTimersByType(std::string_view kindName);
int GetTimersCountByType(std::string_view kindName);
/// These two leave the placeholders out.
TimerList GetActiveTimers();
int GetActiveTimerCount();
/// Leaves out the placeholders whose feature is off.
TimerList GetEnabledSortedTimers();

/// The timer is empty when the key has none after the change.
using TimerListener = std::function<void(const std::string& key, const Ref<CityTimerBase>& timer)>;
Connection AddListener(TimerListener listener);
Connection AddListener(std::string_view kindName, TimerListener listener);

} // namespace veldrane::CityTimerManager
