/*
 * Places, sizes and turns the arrow of a tutorial step. setupArrow takes the elements and the
 * target from a step's popup and works out the position once; updateArrow is then called with the
 * current pulse, writes the element's style and turns the image. Positions come from the step's
 * texts, as percentages of the window or as a side of the target. The focus and the rendered boxes
 * are in pixels, while the arrow's own position and size are in points, so the two must not be
 * mixed.
 */
#include "game/tutorial/TutorialArrow.h"

#include "base/Strings.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialVariant.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <array>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {
namespace {

// Points added to both width and height at a pulse of 1.
constexpr double kGrowth = 10;

// One of the eight ways to point: the value for the image's rotation attribute, and whether the
// image is mirrored as well.
struct Direction {
    std::string_view degrees;
    bool flipped;
};
namespace Flip = TutorialVariant::ArrowFlipConfig;
constexpr Direction UP{"0", Flip::UP}, UP_RIGHT{"45", Flip::UP_RIGHT}, RIGHT{"90", Flip::RIGHT},
    DOWN_RIGHT{"135", Flip::DOWN_RIGHT}, DOWN{"180", Flip::DOWN}, DOWN_LEFT{"225", Flip::DOWN_LEFT},
    LEFT{"270", Flip::LEFT}, UP_LEFT{"315", Flip::UP_LEFT};

// Cuts at the first comma and trims both halves: "top, 10" gives "top" and "10". Without a comma
// the second half is empty.
std::pair<std::string, std::string> splitPair(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return {std::string(strings::trim(text)), {}};
    return {std::string(strings::trim(text.substr(0, comma))), std::string(strings::trim(text.substr(comma + 1)))};
}

// The unit step from the target towards the named side, with y growing downwards. No value means
// that the text is not a side, and place() then reads it as a number.
std::optional<PointF> sideOffset(std::string_view side) {
    if (side == "top")
        return PointF{0, -1};
    if (side == "bottom")
        return PointF{0, 1};
    if (side == "left")
        return PointF{-1, 0};
    if (side == "right")
        return PointF{1, 0};
    return std::nullopt;
}

SizeF window() {
    return SceneManager::GetInstance().getUIContext()->GetDimensions();
}

} // namespace

// With no name and no affix it is the plain "tut_arrow.png"; an affix "_glow" alone gives
// "green_arrow_glow.png", and a name "hand" with it "hand_glow.png".
std::string TutorialArrow::GetArrowString(const std::string& name, const std::string& affix) {
    if (name.empty())
        return affix.empty() ? "tut_arrow.png" : "green_arrow" + affix + ".png";
    return name + affix + ".png";
}

bool TutorialArrow::hasArrow() const {
    if (!currentStep)
        return false;
    const std::string position = currentStep->arrowPos();
    const std::string dimensions = currentStep->arrowDimm();
    // A step without an arrow may leave the position empty or write "0"; both texts need a comma
    // to be pairs.
    if (position.empty() || position == "0" || position.find(',') == std::string::npos ||
        dimensions.find(',') == std::string::npos)
        return false;
    return Value(splitPair(dimensions).first).number() > 0;
}

// The point inside the target that the arrow aims at, its centre unless the step gives shares.
// Bounds from 100 with a width of 200 and a share of 0.25 give x = 150. In a right-to-left layout
// x is mirrored across the window.
std::optional<PointF> TutorialArrow::focusFromBounds() const {
    if (!targetBounds)
        return std::nullopt;
    const double rx = relativeFocusPos ? relativeFocusPos->x : 0.5;
    const double ry = relativeFocusPos ? relativeFocusPos->y : 0.5;
    PointF point{targetBounds->left() + targetBounds->size.w * rx, targetBounds->top() + targetBounds->size.h * ry};
    if (TutorialManager::IsRtlLayout(arrowElement).value_or(false))
        point.x = window().w - point.x;
    return point;
}

void TutorialArrow::setupArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step,
                               const std::optional<RectF>& bounds, const std::string& arrowImage,
                               std::optional<PointF> relativeFocus) {
    if (!document || !step)
        return;
    arrowElement = document->GetElementById("arrow");
    arrowGlowElement = document->GetElementById("arrow_glow");
    currentStep = step;
    arrowStr = arrowImage;
    targetBounds = bounds;
    relativeFocusPos = relativeFocus;
    // Has to come before place(), which measures a named side from this point.
    focusPos = focusFromBounds();
    // Forgetting the last image and direction makes turn() write its attributes to the new
    // elements even if both are the same as before.
    lastArrowStr.clear();
    lastArrowDir.clear();
    place();
}

void TutorialArrow::place() {
    shown = hasArrow();
    if (!shown)
        return;
    const auto [a, b] = splitPair(currentStep->arrowPos());
    const auto [w, h] = splitPair(currentStep->arrowDimm());
    // The focus is in the units of render rectangles, the window's pixels; the arrow is placed in points.
    const SizeF size = window();
    const double scale = ZRGraphics::getPTScale() > 0 ? ZRGraphics::getPTScale() : 1;
    const SizeF points{size.w / scale, size.h / scale};
    double fx = Value(a).number() / 100;
    double fy = Value(b).number() / 100;
    // A side is measured from the focus. With "top,10", a focus at 500,400 and a window of 1000 by
    // 2000 pixels, fx is 0.5 and fy is 0.2 - 0.1 = 0.1; at a scale of 2 the arrow's centre is at
    // 250,100 points. Two numbers, as in "50,30", are plain percentages of the window.
    if (const std::optional<PointF> offset = sideOffset(a); offset && focusPos) {
        fx = focusPos->x / size.w + offset->x * Value(b).number() / 100;
        fy = focusPos->y / size.h + offset->y * Value(b).number() / 100;
    } else if (sideOffset(a)) {
        fx = 0;
    }
    arrowPos = {fx * points.w, fy * points.h};
    const double width = Value(w).number() / 100 * points.w;
    double height = Value(h).number() / 100 * points.h;
    // A height of 0 means to keep the image's proportions: a width of 100 points for an element of
    // 50 by 80 gives 160. Until the element has a width of its own, the height stays 0.
    if (Value(h).number() == 0 && arrowElement && arrowElement->GetClientWidth() > 0)
        height = width * arrowElement->GetClientHeight() / arrowElement->GetClientWidth();
    arrowDim = {width, height};
}

void TutorialArrow::updateArrow(double pulse) {
    if (!arrowElement)
        return;
    if (targetBounds) {
        // Worked out anew at each call, as the window's width and the layout's direction can
        // change. So a point given by setFocusPoint lasts only for an arrow without bounds.
        const std::optional<PointF> focus = focusFromBounds();
        if (focus && (!focusPos || focus->x != focusPos->x || focus->y != focusPos->y)) {
            focusPos = focus;
            place();
        }
    }
    if (!shown) {
        arrowElement->SetProperty("display", "none");
        return;
    }
    const double width = arrowDim.w + pulse * kGrowth;
    const double height = arrowDim.h + pulse * kGrowth;
    arrowElement->SetProperty("width", fmt::format("{}pt", width));
    arrowElement->SetProperty("height", fmt::format("{}pt", height));
    arrowElement->SetProperty("display", "block");
    arrowElement->SetProperty("position", "device-absolute");
    // arrowPos is the centre, so half the pulsing size is taken off and the arrow grows evenly to
    // all sides.
    arrowElement->SetProperty("left", fmt::format("{}pt", arrowPos.x - width / 2));
    arrowElement->SetProperty("top", fmt::format("{}pt", arrowPos.y - height / 2));
    arrowElement->SetProperty("tint", "#ffffff");
    if (focusPos)
        turn();
}

void TutorialArrow::turn() {
    RectF box = arrowElement->GetRenderedBounds();
    const bool rtl = TutorialManager::IsRtlLayout(arrowElement).value_or(false);
    // The focus was mirrored for this layout, so the box is mirrored too before they are compared:
    // in a window of 1000, a box at 100 that is 60 wide moves to 840.
    if (rtl)
        box.pos.x = window().w - box.left() - box.size.w;
    PointF v{focusPos->x - (box.left() + box.size.w / 2), focusPos->y - (box.top() + box.size.h / 2)};
    // Scaled to length 1, so that the limits of 0.5 below mean an angle and not a distance. A zero
    // vector stays as it is and ends as DOWN.
    if (const double length = std::hypot(v.x, v.y); length > 0)
        v = {v.x / length, v.y / length};
    Direction direction = DOWN;
    // The larger component picks the main direction, and the smaller one makes it a diagonal once
    // it passes 0.5, that is, more than 30 degrees off the axis. An offset of 30,-40 becomes
    // 0.6,-0.8 and gives UP_RIGHT.
    if (std::abs(v.x) > std::abs(v.y)) {
        const double sideways = rtl ? -v.x : v.x;
        if (sideways < 0)
            direction = v.y < -0.5 ? UP_LEFT : (v.y > 0.5 ? DOWN_LEFT : LEFT);
        else
            direction = v.y < -0.5 ? UP_RIGHT : (v.y > 0.5 ? DOWN_RIGHT : RIGHT);
    } else if (v.y < 0) {
        direction = v.x < -0.5 ? UP_LEFT : (v.x > 0.5 ? UP_RIGHT : UP);
    } else {
        direction = v.x < -0.5 ? DOWN_LEFT : (v.x > 0.5 ? DOWN_RIGHT : DOWN);
    }
    const std::string image = GetArrowString(arrowStr);
    // Runs with each update; the attributes are written only when the image or the direction has
    // changed.
    if (image == lastArrowStr && direction.degrees == lastArrowDir)
        return;
    for (const Ref<rml::Element>& element : {arrowElement, arrowGlowElement}) {
        if (!element)
            continue;
        element->SetAttribute("src", image);
        element->SetAttribute("rotation", direction.degrees);
        element->SetAttribute("flip-horizontal", direction.flipped ? "yes" : "no");
    }
    if (arrowGlowElement && TutorialManager::getInstance().kTutorialGlobals.kHasShader)
        arrowGlowElement->SetProperty("program", "yellow_ui");
    lastArrowStr = image;
    lastArrowDir = std::string(direction.degrees);
}

} // namespace veldrane
