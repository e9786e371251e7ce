/*
 * Keeps callbacks in a heap with the earliest time on top, and one timer set for that entry.
 * Replacing or cancelling a key only changes the table of live serials; the old entry stays in the
 * heap and is thrown away when it comes up.
 */
#include "game/city/timers/NotificationTimerQueue.h"

#include "base/Errors.h"
#include "base/Runtime.h"
#include "framework/core/containers/MinMaxHeap.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"

#include <map>

namespace veldrane::NotificationTimerQueue {

namespace {

struct Entry {
    double timestamp;
    std::string notifString;
    std::function<void()> callback;
    /// Tells an entry from a replaced one of the same key and time.
    std::uint64_t serial;
};

struct State {
    MinMaxHeap<Entry> timerHeap{[](const Entry& a, const Entry& b) { return b.timestamp - a.timestamp; }};
    /// The serial of each key's live entry. All other entries are dropped when they come up.
    std::map<std::string, std::uint64_t> keyUpdatedTable;
    std::uint64_t lastSerial = 0;
    ScopedTimer notifTimer;
};

void _UpdateTimer();

void _OnTimer() {
    State& state = Runtime::get<State>();
    const std::optional<Entry> entry = state.timerHeap.popTop();
    if (!entry)
        return;
    const auto latest = state.keyUpdatedTable.find(entry->notifString);
    const bool isLive = latest != state.keyUpdatedTable.end() && latest->second == entry->serial;
    // The key is free again before its callback runs, so the callback may add it anew.
    if (isLive)
        state.keyUpdatedTable.erase(latest);

    // Sets the next timer before this callback runs. If the next entry is due too, it runs within
    // this call: with entries for 10 and 11 at time 12, the callback of 11 runs before that of 10.
    _UpdateTimer();
    if (isLive && entry->callback)
        protect(entry->callback);
}

void _UpdateTimer() {
    State& state = Runtime::get<State>();
    state.notifTimer.cancel();
    const Entry* next = state.timerHeap.peekTop();
    if (!next)
        return;
    if (const double delay = next->timestamp - serverTime(); delay > 0)
        state.notifTimer = make<ZRTimer>(delay, _OnTimer);
    else
        _OnTimer();
}

} // namespace

void AddOrUpdate(const std::string& notifString, double timestamp, std::function<void()> callback) {
    State& state = Runtime::get<State>();
    state.keyUpdatedTable[notifString] = ++state.lastSerial;
    state.timerHeap.insert({timestamp, notifString, std::move(callback), state.lastSerial});
    _UpdateTimer();
}

void Cancel(const std::string& notifString) {
    Runtime::get<State>().keyUpdatedTable.erase(notifString);
}

} // namespace veldrane::NotificationTimerQueue
