#pragma once

#include "framework/ui/widgets/timers/TimerEnd.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// A countdown in an element's own text; it counts without an element too. It runs only while its owner keeps it.
class PlainTimer final : public Object {
public:
    PlainTimer(Ref<rml::Element> element, double timeout, std::function<void()> onend = {});

    /// With no time left the end callback runs (in the next frame unless this is the timer's tick), and then `cleanup`.
    void update();
    void cleanup();

private:
    void init() override;
    void refresh(EndCall when);

    Ref<rml::Element> _elem;
    double _ends;
    std::function<void()> _onend;
    ScopedTimer _timer;
};

} // namespace veldrane
