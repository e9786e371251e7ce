#pragma once

#include "platform/rml/Element.h"

namespace veldrane::rml {

/// `progress`: fills in its "color" by "value" out of "max", or by the server time between "starts" and "ends".
class ProgressElement final : public Element {
public:
    using Element::Element;

    /// While the bar runs by itself, this is its present share of "max".
    std::string GetValue() const override;
    void drawContent(const Painter& painter, const RectF& contentBox) override;
    /// A bar timed by "starts" and "ends" fills as the server's clock runs.
    bool drawsOverTime() const override { return timedShare().has_value(); }

private:
    std::optional<double> timedShare() const;
};

} // namespace veldrane::rml
