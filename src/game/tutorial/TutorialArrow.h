#pragma once

#include "base/Ref.h"
#include "base/math/Rect.h"

#include <optional>
#include <string>

namespace veldrane {

class TutorialStep;
namespace rml {
class Document;
class Element;
} // namespace rml

/// The pulsing arrow of a step's popup: it stands where the step says, turns towards the target in one of eight
/// directions, and grows with the pulse.
class TutorialArrow {
public:
    static std::string GetArrowString(const std::string& name = {}, const std::string& affix = {});

    void setupArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step,
                    const std::optional<RectF>& bounds, const std::string& arrowImage,
                    std::optional<PointF> relativeFocus);
    void setFocusPoint(PointF point) { focusPos = point; }
    void updateArrow(double pulse);

    /// Whether a step's popup has given the arrow its element to draw into.
    bool isSetUp() const { return arrowElement != nullptr; }
    /// Its direction in degrees, as the arrow last turned; empty before.
    const std::string& direction() const { return lastArrowDir; }
    std::optional<PointF> focus() const { return focusPos; }
    PointF centre() const { return arrowPos; }

private:
    bool hasArrow() const;
    std::optional<PointF> focusFromBounds() const;
    void place();
    void turn();

    Ref<rml::Element> arrowElement;
    Ref<rml::Element> arrowGlowElement;
    Ref<TutorialStep> currentStep;
    std::string arrowStr;
    std::optional<RectF> targetBounds;
    std::optional<PointF> relativeFocusPos;
    std::optional<PointF> focusPos = PointF{0, 0};
    PointF arrowPos{0, 0};
    SizeF arrowDim{0, 0};
    bool shown = false;
    std::string lastArrowStr;
    std::string lastArrowDir;
};

} // namespace veldrane
