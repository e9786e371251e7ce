#include "platform/rml/elements/ProgressElement.h"

#include "base/Numbers.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/paint/Painter.h"

namespace veldrane::rml {

std::optional<double> ProgressElement::timedShare() const {
    const double starts = GetNumberAttribute("starts"), ends = GetNumberAttribute("ends");
    if (ends <= 0)
        return std::nullopt;
    const double now = serverTime();
    const double passed = ends > starts ? clamp((now - starts) / (ends - starts), 0, 1) : 1;
    return GetAttribute("drains") == "true" ? 1 - passed : passed;
}

std::string ProgressElement::GetValue() const {
    const std::optional<double> share = timedShare();
    return share ? numberToText(*share * GetNumberAttribute("max", 1)) : Element::GetValue();
}

void ProgressElement::drawContent(const Painter& painter, const RectF& contentBox) {
    const double most = GetNumberAttribute("max", 1);
    const double share = timedShare().value_or(most > 0 ? clamp(GetNumberAttribute("value") / most, 0, 1) : 0);
    const gfx::Canvas::Scope scope(painter.canvas());
    painter.canvas().clip({contentBox.pos, {contentBox.size.w * share, contentBox.size.h}});
    painter.fill(contentBox, styleOf(*this).ink.color, painter.radii());
}

} // namespace veldrane::rml
