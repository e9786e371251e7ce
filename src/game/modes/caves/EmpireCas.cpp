/*
 * Tracks whether the casino's spin animation runs and holds callbacks back until it has ended. One
 * shared instance keeps the flag and the queue.
 */
#include "game/modes/caves/EmpireCas.h"

#include "framework/data/SyncedClass.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

bool EmpireCas::hasRecord() {
    SyncedClass* records = SyncedData::FindClass("EmpireCas");
    return records && !records->GetAll().empty();
}

bool EmpireCas::IsSpinning() {
    return Runtime::get<EmpireCas>()._spinning && IsEnabled() && hasRecord();
}

void EmpireCas::RunAfterSpinningStop(std::function<void()> callback) {
    if (!callback || !IsEnabled() || !hasRecord())
        return;
    Runtime::get<EmpireCas>()._afterSpin.push_back(std::move(callback));
}

void EmpireCas::SpinStarted() {
    Runtime::get<EmpireCas>()._spinning = true;
}

void EmpireCas::SpinStopped() {
    EmpireCas& casino = Runtime::get<EmpireCas>();
    casino._spinning = false;
    if (casino._afterSpin.empty())
        return;
    // The queue moves into the timer, so a callback added during this second waits for the next
    // stop.
    make<ZRTimer>(1.0, [queued = std::move(casino._afterSpin)] {
        for (const std::function<void()>& callback : queued)
            callback();
    });
    casino._afterSpin.clear();
}

} // namespace veldrane
