#pragma once

#include "platform/rml/elements/TextField.h"

namespace veldrane::rml {

/// `input`: a text field, or with the type "range" a slider from "min" to "max" in steps of "step".
class InputElement final : public TextField {
public:
    using TextField::TextField;

    std::string GetValue() const override;
    void drawContent(const Painter& painter, const RectF& contentBox) override;
    bool followPointer(PointF point) override;

private:
    bool isEditable() const override { return !isRange() && TextField::isEditable(); }
    bool isRange() const { return GetAttribute("type") == "range"; }
    double least() const { return GetNumberAttribute("min"); }
    double most() const { return std::max(GetNumberAttribute("max", 100), least()); }
    double position() const;
};

} // namespace veldrane::rml
