#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ZRTimer.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

struct NetError;

/// The player's casino: the daily free spin, the high-roller mode, the prices of a spin and the spin that holds back
/// other popups while it runs.
class EmpireCas final : public SyncedRecord<EmpireCas> {
public:
    /// Where an event layout's event lives; 0 is no event.
    static constexpr int kRegularEvent = 1;
    static constexpr int kExpertEvent = 2;
    /// Between the end of a spin and the work that waited for it.
    static constexpr double POSTSPIN_DELAY = 1;

    /// The server's switch, which is off until it says otherwise.
    static bool& enabled();
    /// Off for any value that does not read as a number other than 0.
    static void SetEnable(const Value& flag);

    static bool IsEnabled();
    static bool IsCasinoBuildingEnabled();
    /// A free spin waits: the casino is on and the player has no casino yet or has not spun for free for a day.
    static bool HasFreePlay();
    static bool HasHighRoller();
    static bool HighRollerActive();
    /// The price of one spin of that layout, in the mode that is on; nothing for an unknown layout.
    static std::optional<CountMap> GetCost(int layoutId);
    /// Negative once the event has ended; 0 for no event or an unknown one.
    static double GetEventRemainingTime(int eventId, int eventType);

    /// Asks the server which layouts it offers. Dropped before the casino exists. While a request is on its way, no
    /// other is sent: its answer goes to every caller that asked meanwhile, and its failure to each of their
    /// `failed`. The callback runs only with an answer; the request channel tells the player of a failure once, as
    /// for any request. Callers whose screens may close hand in guarded callbacks.
    static void RequestValidLayouts(std::function<void(const Value&)> callback,
                                    std::function<void(const NetError&)> failed = {});

    static bool WasPopupDisplayedFor(int eventType, int eventId);
    static void SetPopupDisplayedFor(int eventType, int eventId);

    /// While the spin animation runs; never without the casino or the player's casino record.
    static bool IsSpinning();
    /// The spin animation tells of its start and stop.
    static void StartSpinning();
    static void StopSpinning();
    /// Forgets the spin and every piece of work that waits for it.
    static void ResetSpinning();
    /// Runs a second after the next stop, in the order queued. Ignored without the casino.
    static void RunAfterSpinningStop(std::function<void()> callback);

    bool CanFreeSpin() const;
    double spin_last_free_ts() const { return number("spin_last_free_ts"_k); }
    bool spin_hr_active() const;

    /// One caller of `RequestValidLayouts` that waits for the request on its way.
    struct LayoutWaiter {
        std::function<void(const Value&)> callback;
        std::function<void(const NetError&)> failed;
    };

    bool requesting_layout = false;
    std::vector<LayoutWaiter> layout_waiters;
    bool is_spinning = false;
    std::vector<std::function<void()>> postspin_callbacks;
    std::deque<Ref<ZRTimer>> postspin_timer_queue;

protected:
    bool _update(const Delta& what) override;
    void _delete() override;

private:
    void init() override;
    void runPostSpinCallbacks();
};

} // namespace veldrane
