#include "platform/app/TimerQueue.h"

#include "platform/app/Clock.h"

#include <algorithm>
#include <utility>

namespace veldrane::platform {
namespace {

/// Sums of frame lengths fall a hair short of the round number that they stand for.
constexpr double kTolerance = 1e-7;

} // namespace

bool TimerQueue::firesLater(const Entry& a, const Entry& b) {
    return a.fireTime != b.fireTime ? a.fireTime > b.fireTime : a.ticket > b.ticket;
}

void TimerQueue::add(ZRTimer& timer) {
    timer._ticket = ++_lastTicket;
    _heap.push_back({timer._fireTime, timer._ticket, Ref<ZRTimer>(&timer)});
    std::push_heap(_heap.begin(), _heap.end(), firesLater);
    if (_heap.size() >= _sweepSize)
        sweep();
}

void TimerQueue::sweep() {
    // Dropping a timer can run destructors that arm others, so the dead go only once the heap is in order.
    const auto firstDead = std::partition(_heap.begin(), _heap.end(), std::mem_fn(&Entry::isLive));
    const std::vector<Entry> dead(std::make_move_iterator(firstDead), std::make_move_iterator(_heap.end()));
    _heap.erase(firstDead, _heap.end());
    std::make_heap(_heap.begin(), _heap.end(), firesLater);
    _sweepSize = std::max(kLeastSweepSize, _heap.size() * 2);
}

void TimerQueue::fireDueTimers() {
    const double now = Clock::GetInstance().getSystemTime() + kTolerance;
    std::vector<Entry> due;
    while (!_heap.empty() && _heap.front().fireTime <= now) {
        std::pop_heap(_heap.begin(), _heap.end(), firesLater);
        due.push_back(std::move(_heap.back()));
        _heap.pop_back();
    }
    for (const Entry& entry : due)
        if (entry.isLive())
            entry.timer->fire(now);
}

void TimerQueue::cancelAll() {
    while (!_heap.empty())
        for (const Entry& entry : std::exchange(_heap, {}))
            entry.timer->cancel();
}

std::size_t TimerQueue::countActive() const {
    return static_cast<std::size_t>(std::count_if(_heap.begin(), _heap.end(), std::mem_fn(&Entry::isLive)));
}

} // namespace veldrane::platform
