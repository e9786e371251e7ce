#include "game/app/DoubleTap.h"

#include "base/Runtime.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace {

struct FirstTap {
    std::string id;
    ScopedTimer timer;
};

} // namespace

void doubletap(const std::string& id, std::function<void()> onSingle, const std::function<void()>& onDouble) {
    FirstTap& first = Runtime::get<FirstTap>();
    if (first.timer.isActive() && first.id == id) {
        first.timer.cancel();
        onDouble();
        return;
    }
    first = {id, make<ZRTimer>(GameUtils::DOUBLE_TAP_INTERVAL, std::move(onSingle))};
}

} // namespace veldrane
