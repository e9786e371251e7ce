/*
 * Counts down to a moment in server time and writes the remainder into an element's first child.
 * init shows the time at once and starts a timer that refreshes it each second. On reaching zero,
 * refresh closes the countdown and passes the end callback on. Since the end is a fixed moment,
 * late ticks do not stretch the countdown.
 */
#include "framework/ui/widgets/timers/CountDownTimer.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/widgets/timers/TimerEnd.h"
#include "framework/ui/widgets/timers/WhileLoaded.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

CountDownTimer::CountDownTimer(Ref<rml::Element> element, double seconds, Callback onEnds, std::string stringFormat)
    : CountDownTimer(nullptr, std::move(element), seconds, std::move(onEnds), std::move(stringFormat)) {}

CountDownTimer::CountDownTimer(const Ref<rml::Document>& document, Ref<rml::Element> element, double seconds,
                               Callback onEnds, std::string stringFormat)
    : _fallbackDocument(document), _elem(std::move(element)), _starts(serverTime()), _ends(_starts + seconds),
      _onEnds(std::move(onEnds)), _stringFormat(std::move(stringFormat)) {}

void CountDownTimer::init() {
    // Without a child to write to, nothing starts and the end callback is not called.
    _timeElem = _elem ? _elem->GetFirstChild() : nullptr;
    if (!_timeElem)
        return;
    update();
    // A countdown that starts at zero has already been closed by update(), which clears the
    // element, so no timer may be started.
    if (!_elem)
        return;
    _timer = make<ZRTimer>(1.0, true, guard([this] { refresh(EndCall::Now); }));
    const Ref<rml::Document> owner = _elem->GetOwnerDocument();
    // The given document stands in when the element has no owner document.
    _unloading = keepWhileLoaded(*this, owner ? owner : _fallbackDocument.lock());
}

void CountDownTimer::update() {
    refresh(EndCall::NextFrame);
}

// Time left is held at zero or above, so an overdue countdown shows zero. Ticks ask for the end
// call at once, while update() asks for the next frame.
void CountDownTimer::refresh(EndCall when) {
    const double remaining = std::max(0.0, _ends - serverTime());
    if (_timeElem)
        _timeElem->SetInnerText(formatText(_stringFormat, NumberFormatter::formatTimer(remaining)));
    if (remaining > 0)
        return;
    // The callback is copied before close(), which may release this object.
    Callback onEnds = _onEnds;
    close();
    callEnd(std::move(onEnds), when);
}

void CountDownTimer::setTimerTime(double seconds) {
    _starts = serverTime();
    _ends = _starts + seconds;
    update();
}

// Gives the time since the start, not the time left: 10 seconds into a countdown of 60 it returns
// 10.
double CountDownTimer::getTimerTime() const {
    return serverTime() - _starts;
}

void CountDownTimer::setTextClass(std::string_view name) {
    if (_timeElem)
        _timeElem->AddClass(name);
}

void CountDownTimer::close() {
    // Keeps the object alive until its members are cleared, even if the timer or connection held
    // the last reference.
    const Ref<CountDownTimer> self(this);
    _timer.cancel();
    _unloading.disconnect();
    _elem.reset();
    _timeElem.reset();
}

} // namespace veldrane
