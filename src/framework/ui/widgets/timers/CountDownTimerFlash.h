#pragma once

#include "framework/ui/widgets/timers/TimerEnd.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// A `CountDownTimer` in the short form, which blinks red and white in its last minute.
class CountDownTimerFlash final : public Object {
public:
    using Formatter = std::function<std::string(double seconds)>;

    CountDownTimerFlash(Ref<rml::Element> element, double seconds, std::function<void()> onEnds = {},
                        Formatter formatter = {});

    static std::string formatTime(double seconds);

    /// With no time left it closes, and `onEnds` runs in the next frame.
    void update();
    /// Shows from the next tick on.
    void setTimerTime(double seconds);
    /// The time that was left at the last tick.
    double getTimerTime() const { return _ends - _delta; }
    void close();

private:
    void init() override;
    void refresh(EndCall when);

    Ref<rml::Element> _timeElem;
    double _ends;
    double _delta = 0;
    double _lastUpdate;
    std::function<void()> _onEnds;
    Formatter _formatter;
    ScopedTimer _timer;
    Connection _unloading;
};

} // namespace veldrane
