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
    void setFocusPoint(PointF point) { _focus = point; }
    void updateArrow(double pulse);

    /// Its direction in degrees, as the arrow last turned; empty before.
    const std::string& direction() const { return _lastDirection; }
    std::optional<PointF> focus() const { return _focus; }
    PointF centre() const { return _centre; }

private:
    bool hasArrow() const;
    std::optional<PointF> focusFromBounds() const;
    void place();
    void turn();

    Ref<rml::Element> _arrow;
    Ref<rml::Element> _glow;
    Ref<TutorialStep> _step;
    std::string _image;
    std::optional<RectF> _bounds;
    std::optional<PointF> _relativeFocus;
    std::optional<PointF> _focus = PointF{0, 0};
    PointF _centre{0, 0};
    SizeF _size{0, 0};
    bool _shown = false;
    std::string _lastImage;
    std::string _lastDirection;
};

} // namespace veldrane
