#pragma once

#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// Swings one property of an element between two values, for as long as its owner keeps it.
class Pulse final : public Object {
public:
    static constexpr int kEndless = -1;

    /// `duration` and `loops` count half-cycles, of which the first goes to `value2`.
    Pulse(double duration, std::string easing, int loops, std::string property, Value value1, Value value2);

    /// A pulse that was cancelled goes on with the half-cycles that it has left.
    void startPulse(Ref<rml::Element> element, std::string className = "pulse_glow", bool hideWhenDone = false);
    /// No further half-cycle begins.
    void cancel(bool removeClass = false, bool stopAnimation = false);
    void resetElement() { _element.reset(); }

    void fadeIn();
    void fadeOut();
    /// What sets this pulse's animations apart from those of others.
    std::string getAnimExtension() const;

private:
    void runHalfCycle(const std::string& name, const Value& target, void (Pulse::*next)());

    double _duration;
    std::string _easing;
    int _loops;
    std::string _property;
    Value _value1, _value2;
    int _anim_id;
    Ref<rml::Element> _element;
    std::string _class;
    bool _hideWhenDone = false;
    bool _cancelled = false;
    ScopedTimer _timer;
};

} // namespace veldrane
