#pragma once

#include "base/Runtime.h"
#include "platform/app/ZRTimer.h"

#include <vector>

namespace veldrane::platform {

/// Keeps the armed timers alive and fires them. A timer leaves by forgetting its ticket, so cancelling one never
/// touches the queue and is safe while the `Runtime` is being torn down.
class TimerQueue final : public Singleton<TimerQueue> {
public:
    void shutdown() { cancelAll(); }

    void add(ZRTimer& timer);
    void fireDueTimers();
    std::size_t countActive() const;

private:
    struct Entry {
        double fireTime;
        std::uint64_t ticket;
        Ref<ZRTimer> timer;

        bool isLive() const { return timer->_ticket == ticket; }
    };

    static constexpr std::size_t kLeastSweepSize = 64;

    static bool firesLater(const Entry& a, const Entry& b);
    void sweep();
    void cancelAll();

    std::vector<Entry> _heap;
    std::uint64_t _lastTicket = 0;
    std::size_t _sweepSize = kLeastSweepSize;
};

} // namespace veldrane::platform
