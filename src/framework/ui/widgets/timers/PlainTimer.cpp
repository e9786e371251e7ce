/*
 * Writes the time left until a fixed server time into an element once a second and runs a callback
 * at the end. The tick and `update` share `refresh`, which moves the callback out of its member,
 * so it runs at most once.
 */
#include "framework/ui/widgets/timers/PlainTimer.h"

#include "base/ScopeExit.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/widgets/timers/TimerEnd.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

PlainTimer::PlainTimer(Ref<rml::Element> element, double timeout, std::function<void()> onend)
    : _elem(std::move(element)), _ends(serverTime() + timeout), _onend(std::move(onend)) {}

void PlainTimer::init() {
    // Started before `update`, whose `cleanup` cancels it again when the timeout is 0.
    _timer = make<ZRTimer>(1.0, true, guard([this] { refresh(EndCall::Now); }));
    update();
}

void PlainTimer::update() {
    refresh(EndCall::NextFrame);
}

void PlainTimer::refresh(EndCall when) {
    const double remaining = std::max(0.0, _ends - serverTime());
    if (_elem)
        _elem->SetInnerText(NumberFormatter::formatTimer(remaining));
    if (remaining > 0)
        return;
    std::function<void()> onend = std::exchange(_onend, nullptr);
    // Holds a reference, so the object outlives a callback that drops it.
    const ScopeExit stop([self = Ref<PlainTimer>(this)] { self->cleanup(); });
    callEnd(std::move(onend), when);
}

void PlainTimer::cleanup() {
    _timer.cancel();
    _elem.reset();
    _onend = nullptr;
}

} // namespace veldrane
