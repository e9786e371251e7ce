/*
 * Counts down in the first child of an element and, in the last minute, changes its colour class
 * as the seconds pass. `init` shows the time and, if some is left, starts the one-second timer.
 * The tick and `update` share `refresh`, which adds the server time since its last run to
 * `_delta`. At zero it closes the countdown and then hands the callback to `callEnd`.
 */
#include "framework/ui/widgets/timers/CountDownTimerFlash.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/ui/widgets/timers/TimerEnd.h"
#include "framework/ui/widgets/timers/WhileLoaded.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kWhite = "timer_text_white";
constexpr std::string_view kRed = "timer_text_red";
constexpr double kBlinkSeconds = 60;

} // namespace

CountDownTimerFlash::CountDownTimerFlash(Ref<rml::Element> element, double seconds, std::function<void()> onEnds,
                                         Formatter formatter)
    : _timeElem(element ? element->GetFirstChild() : nullptr), _onEnds(std::move(onEnds)),
      _formatter(formatter ? std::move(formatter) : Formatter(formatTime)) {
    setTimerTime(seconds);
}

std::string CountDownTimerFlash::formatTime(double seconds) {
    return TimeFormatter::FormatTimerShort(seconds);
}

void CountDownTimerFlash::init() {
    if (!_timeElem)
        return;
    _timeElem->SetClassNames(kWhite);
    update();
    // With no time left, `update` has already closed the countdown, and a timer started now would
    // tick on after the end.
    if (getTimerTime() <= 0)
        return;
    _timer = make<ZRTimer>(1.0, true, guard([this] { refresh(EndCall::Now); }));
    _unloading = keepWhileLoaded(*this, _timeElem->GetOwnerDocument());
}

void CountDownTimerFlash::update() {
    refresh(EndCall::NextFrame);
}

void CountDownTimerFlash::refresh(EndCall when) {
    if (!_timeElem)
        return;
    const double now = serverTime();
    _delta += now - std::exchange(_lastUpdate, now);
    const double remaining = std::max(0.0, getTimerTime());
    _timeElem->SetInnerText(_formatter(remaining));
    if (remaining <= kBlinkSeconds)
        _timeElem->SetClassNames(toInt(remaining + 0.5) % 2 == 1 ? kWhite : kRed);
    if (remaining > 0)
        return;
    // Copied before `close`, which can release the last reference to this object; from there on
    // just locals are used.
    std::function<void()> onEnds = _onEnds;
    close();
    callEnd(std::move(onEnds), when);
}

void CountDownTimerFlash::setTimerTime(double seconds) {
    _ends = seconds;
    _delta = 0;
    _lastUpdate = serverTime();
}

void CountDownTimerFlash::close() {
    const Ref<CountDownTimerFlash> self(this);
    // A countdown without a running timer keeps its text, so a second `close` does not write to
    // the element again.
    if (_timer.isActive()) {
        _timeElem->SetInnerText(_formatter(0));
        _timeElem->SetClassNames(kRed);
    }
    _timer.cancel();
    _unloading.disconnect();
}

} // namespace veldrane
