#include "framework/ui/widgets/timers/PlainTimer.h"

#include "base/ScopeExit.h"
#include "framework/core/format/NumberFormatter.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

PlainTimer::PlainTimer(Ref<rml::Element> element, double timeout, std::function<void()> onend)
    : _elem(std::move(element)), _ends(serverTime() + timeout), _onend(std::move(onend)) {}

void PlainTimer::init() {
    _timer = make<ZRTimer>(1.0, true, guard([this] { update(); }));
    update();
}

void PlainTimer::update() {
    const double remaining = std::max(0.0, _ends - serverTime());
    if (_elem)
        _elem->SetInnerText(NumberFormatter::formatTimer(remaining));
    if (remaining > 0)
        return;
    const ScopeExit stop([self = Ref<PlainTimer>(this)] { self->cleanup(); });
    if (const auto onend = std::exchange(_onend, nullptr))
        onend();
}

void PlainTimer::cleanup() {
    _timer.cancel();
    _elem.reset();
    _onend = nullptr;
}

} // namespace veldrane
