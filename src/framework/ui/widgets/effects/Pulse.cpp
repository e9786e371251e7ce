#include "framework/ui/widgets/effects/Pulse.h"

#include "base/Runtime.h"
#include "framework/ui/documents/RocketAnimate.h"

namespace veldrane {

namespace {

struct PulseCounter {
    int animation_id = 0;
};

} // namespace

Pulse::Pulse(double duration, std::string easing, int loops, std::string property, Value value1, Value value2)
    : _duration(duration), _easing(std::move(easing)), _loops(loops), _property(std::move(property)),
      _value1(std::move(value1)), _value2(std::move(value2)), _anim_id(Runtime::get<PulseCounter>().animation_id++) {}

void Pulse::startPulse(Ref<rml::Element> element, std::string className, bool hideWhenDone) {
    _element = std::move(element);
    _class = std::move(className);
    _hideWhenDone = hideWhenDone;
    _cancelled = false;
    if (_element)
        _element->AddClass(_class);
    fadeOut();
}

void Pulse::cancel(bool removeClass, bool stopAnimation) {
    if (!_element)
        return;
    if (removeClass)
        _element->RemoveClass(_class);
    if (stopAnimation) {
        _element->CancelAnimation("fade_out" + getAnimExtension());
        _element->CancelAnimation("fade_in" + getAnimExtension());
    }
    _cancelled = true;
}

void Pulse::fadeIn() {
    runHalfCycle("fade_in", _value1, &Pulse::fadeOut);
}

void Pulse::fadeOut() {
    runHalfCycle("fade_out", _value2, &Pulse::fadeIn);
}

std::string Pulse::getAnimExtension() const {
    return (_element ? _element->GetId() : "") + std::to_string(_anim_id);
}

void Pulse::runHalfCycle(const std::string& name, const Value& target, void (Pulse::*next)()) {
    _timer.cancel();
    if (_cancelled || !_element)
        return;
    if (_loops == kEndless || _loops > 0) {
        RocketAnimate::Animate(_element, name + getAnimExtension(), formatText("%s:%s;", _property, target), _duration,
                               _easing);
        _timer = make<ZRTimer>(_duration, guard([this, next] { (this->*next)(); }));
    } else if (_hideWhenDone) {
        _element->AddClass(rml::Element::kHideClass);
    }
    if (_loops > 0)
        --_loops;
}

} // namespace veldrane
