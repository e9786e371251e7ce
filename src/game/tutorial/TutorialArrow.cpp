#include "game/tutorial/TutorialArrow.h"

#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/TutorialVariant.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <array>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {
namespace {

constexpr double kGrowth = 10;

struct Direction {
    std::string_view degrees;
    bool flipped;
};
namespace Flip = TutorialVariant::ArrowFlipConfig;
constexpr Direction UP{"0", Flip::UP}, UP_RIGHT{"45", Flip::UP_RIGHT}, RIGHT{"90", Flip::RIGHT},
    DOWN_RIGHT{"135", Flip::DOWN_RIGHT}, DOWN{"180", Flip::DOWN}, DOWN_LEFT{"225", Flip::DOWN_LEFT},
    LEFT{"270", Flip::LEFT}, UP_LEFT{"315", Flip::UP_LEFT};

std::pair<std::string, std::string> splitPair(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return {std::string(strings::trim(text)), {}};
    return {std::string(strings::trim(text.substr(0, comma))), std::string(strings::trim(text.substr(comma + 1)))};
}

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

bool isRtl(const Ref<rml::Element>& element) {
    return element && element->GetProperty("direction") == "1";
}

} // namespace

std::string TutorialArrow::GetArrowString(const std::string& name, const std::string& affix) {
    if (name.empty())
        return affix.empty() ? "tut_arrow.png" : "green_arrow" + affix + ".png";
    return name + affix + ".png";
}

bool TutorialArrow::hasArrow() const {
    if (!_step)
        return false;
    const std::string position = _step->arrowPos();
    const std::string dimensions = _step->arrowDimm();
    if (position.empty() || position == "0" || position.find(',') == std::string::npos ||
        dimensions.find(',') == std::string::npos)
        return false;
    return Value(splitPair(dimensions).first).number() > 0;
}

std::optional<PointF> TutorialArrow::focusFromBounds() const {
    if (!_bounds)
        return std::nullopt;
    const double rx = _relativeFocus ? _relativeFocus->x : 0.5;
    const double ry = _relativeFocus ? _relativeFocus->y : 0.5;
    PointF point{_bounds->left() + _bounds->size.w * rx, _bounds->top() + _bounds->size.h * ry};
    if (isRtl(_arrow))
        point.x = window().w - point.x;
    return point;
}

void TutorialArrow::setupArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step,
                               const std::optional<RectF>& bounds, const std::string& arrowImage,
                               std::optional<PointF> relativeFocus) {
    if (!document || !step)
        return;
    _arrow = document->GetElementById("arrow");
    _glow = document->GetElementById("arrow_glow");
    _step = step;
    _image = arrowImage;
    _bounds = bounds;
    _relativeFocus = relativeFocus;
    _focus = focusFromBounds();
    _lastImage.clear();
    _lastDirection.clear();
    place();
}

void TutorialArrow::place() {
    _shown = hasArrow();
    if (!_shown)
        return;
    const auto [a, b] = splitPair(_step->arrowPos());
    const auto [w, h] = splitPair(_step->arrowDimm());
    // The window's size is in points already, the unit in which the arrow is placed.
    const SizeF size = window();
    double fx = Value(a).number() / 100;
    double fy = Value(b).number() / 100;
    if (const std::optional<PointF> offset = sideOffset(a); offset && _focus) {
        fx = _focus->x / size.w + offset->x * Value(b).number() / 100;
        fy = _focus->y / size.h + offset->y * Value(b).number() / 100;
    } else if (sideOffset(a)) {
        fx = 0;
    }
    _centre = {fx * size.w, fy * size.h};
    const double width = Value(w).number() / 100 * size.w;
    double height = Value(h).number() / 100 * size.h;
    if (Value(h).number() == 0 && _arrow && _arrow->GetClientWidth() > 0)
        height = width * _arrow->GetClientHeight() / _arrow->GetClientWidth();
    _size = {width, height};
}

void TutorialArrow::updateArrow(double pulse) {
    if (!_arrow)
        return;
    if (_bounds) {
        const std::optional<PointF> focus = focusFromBounds();
        if (focus && (!_focus || focus->x != _focus->x || focus->y != _focus->y)) {
            _focus = focus;
            place();
        }
    }
    if (!_shown) {
        _arrow->SetProperty("display", "none");
        return;
    }
    const double width = _size.w + pulse * kGrowth;
    const double height = _size.h + pulse * kGrowth;
    _arrow->SetProperty("width", fmt::format("{}pt", width));
    _arrow->SetProperty("height", fmt::format("{}pt", height));
    _arrow->SetProperty("display", "block");
    _arrow->SetProperty("position", "device-absolute");
    _arrow->SetProperty("left", fmt::format("{}pt", _centre.x - width / 2));
    _arrow->SetProperty("top", fmt::format("{}pt", _centre.y - height / 2));
    _arrow->SetProperty("tint", "#ffffff");
    if (_focus)
        turn();
}

void TutorialArrow::turn() {
    RectF box = _arrow->GetRenderedBounds();
    const bool rtl = isRtl(_arrow);
    if (rtl)
        box.pos.x = window().w - box.left() - box.size.w;
    PointF v{_focus->x - (box.left() + box.size.w / 2), _focus->y - (box.top() + box.size.h / 2)};
    if (const double length = std::hypot(v.x, v.y); length > 0)
        v = {v.x / length, v.y / length};
    Direction direction = DOWN;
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
    const std::string image = GetArrowString(_image);
    if (image == _lastImage && direction.degrees == _lastDirection)
        return;
    for (const Ref<rml::Element>& element : {_arrow, _glow}) {
        if (!element)
            continue;
        element->SetAttribute("src", image);
        element->SetAttribute("rotation", direction.degrees);
        element->SetAttribute("flip-horizontal", direction.flipped ? "yes" : "no");
    }
    if (_glow)
        _glow->SetProperty("program", "yellow_ui");
    _lastImage = image;
    _lastDirection = std::string(direction.degrees);
}

} // namespace veldrane
