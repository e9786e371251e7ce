#include "platform/rml/elements/InputElement.h"

#include "base/Numbers.h"
#include "platform/rml/paint/Painter.h"

#include <cmath>

namespace veldrane::rml {

namespace {

/// The line along which the middle of the knob travels, with the knob's diameter as its height.
RectF trackOf(const RectF& box) {
    const double knob = std::min(box.size.h, box.size.w);
    return {box.left() + knob / 2, box.top() + (box.size.h - knob) / 2, box.size.w - knob, knob};
}

} // namespace

double InputElement::position() const {
    return clamp(GetNumberAttribute("value", least()), least(), most());
}

std::string InputElement::GetValue() const {
    return isRange() ? numberToText(position()) : TextField::GetValue();
}

bool InputElement::followPointer(PointF point) {
    if (!isRange())
        return TextField::followPointer(point);
    const RectF track = trackOf(boxOf(*this).contentBox());
    if (!TextField::isEditable() || track.size.w <= 0)
        return false;
    const double step = GetNumberAttribute("step", 1);
    const double share = clamp((point.x - track.left()) / track.size.w, 0, 1);
    const double distance = share * (most() - least());
    const double value = std::min(least() + (step > 0 ? std::round(distance / step) * step : distance), most());
    if (numberToText(value) != GetValue()) {
        SetValue(value);
        DispatchEvent("change", {{"value", GetValue()}});
    }
    return true;
}

void InputElement::drawContent(const Painter& painter, const RectF& contentBox) {
    if (!isRange())
        return TextField::drawContent(painter, contentBox);
    constexpr ColorF kGroove(0.5, 0.5, 0.5, 0.5);
    const ColorF color = styleOf(*this).ink.color;
    const RectF track = trackOf(contentBox);
    const double knob = track.size.h, thickness = knob / 4;
    const double filled = most() > least() ? track.size.w * (position() - least()) / (most() - least()) : 0;
    const double top = track.top() + (knob - thickness) / 2;
    painter.fill({track.left(), top, track.size.w, thickness}, kGroove, thickness / 2);
    painter.fill({track.left(), top, filled, thickness}, color, thickness / 2);
    painter.fill({track.left() + filled - knob / 2, track.top(), knob, knob}, color, knob / 2);
}

} // namespace veldrane::rml
