#include "game/app/DoubleTap.h"

#include "base/Runtime.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRTimer.h"

#include <map>

namespace veldrane {

namespace {

struct Taps {
    /// The first taps that still wait for their second, by id.
    std::map<std::string, double, std::less<>> firstTaps;
    /// One for all ids: a first tap elsewhere takes the place of a single tap that was still to come.
    ScopedTimer pending;
};

} // namespace

void doubletap(const std::string& id, std::function<void()> onSingle, const std::function<void()>& onDouble) {
    Taps& taps = Runtime::get<Taps>();
    const double now = platform::Clock::GetInstance().getWallTime();
    if (const auto first = taps.firstTaps.find(id);
        first != taps.firstTaps.end() && now - first->second < GameUtils::DOUBLE_TAP_INTERVAL) {
        taps.firstTaps.erase(first);
        onDouble();
        return;
    }
    taps.firstTaps[id] = now;
    taps.pending = make<ZRTimer>(GameUtils::DOUBLE_TAP_INTERVAL, [id, onSingle = std::move(onSingle)] {
        Taps& state = Runtime::get<Taps>();
        if (state.firstTaps.erase(id) > 0)
            onSingle();
    });
}

} // namespace veldrane
