/*
 * Shows a tutorial step as a box of text over a shade, with an optional frame around a target.
 * Initialisation wires the tap and puts setupHighlight on the model; loading fills the box from
 * the parameters and starts with no target framed. A later setupHighlight with bounds moves the
 * frame and the shade together and hides the hint. The helpers turn loosely typed parameters into
 * numbers, percentages and visible text.
 */
#include "game/tutorial/screens/TutorialViews.h"

#include "base/Strings.h"
#include "framework/ui/views/MVCView.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {
namespace {

/// Both numbers of an "x,y" text, or nothing.
std::optional<std::pair<double, double>> numberPair(const Value& value) {
    const std::string text = value.isPresent() ? value.toString() : std::string();
    const std::size_t comma = text.find(',');
    // Both halves have to be numbers: "30, 45" gives 30 and 45, while "30" alone has no comma and
    // gives nothing.
    if (comma == std::string::npos)
        return std::nullopt;
    const std::optional<double> first = Value(strings::trim(std::string_view(text).substr(0, comma))).optionalNumber();
    const std::optional<double> second =
        Value(strings::trim(std::string_view(text).substr(comma + 1))).optionalNumber();
    if (!first || !second)
        return std::nullopt;
    return std::pair(*first, *second);
}

// Limits the value to the range from 0 to 100 before adding the sign: 130 becomes 100% and -5
// becomes 0%.
std::string percent(double value) {
    return fmt::format("{}%", std::clamp(value, 0.0, 100.0));
}

// An absent or empty key hides the element instead of leaving a blank line.
void setText(ViewModel& model, const Value& key) {
    const bool shown = key.isText() && !key.text().empty();
    model.setVisible(shown);
    if (shown)
        model.setText(key);
}

} // namespace

ViewDeclaration TutorialPopupView::Elements() {
    return {
        {"shade", MVC::BOUNDS, MVC::PROPERTY("aux-color")},
        {"highlight", MVC::BOUNDS, MVC::PROPERTY("display")},
        {"popup", MVC::PROPERTY("left"), MVC::PROPERTY("top"), MVC::PROPERTY("width")},
        {"header", MVC::TEXT, MVC::VISIBLE},
        {"info", MVC::TEXT, MVC::VISIBLE},
        {"tutorial_hint", MVC::VISIBLE},
    };
}

void TutorialPopupView::onInit() {
    model().onClick([this](ViewModel& root, const ClickEvent& event) {
        // A handler set on the view takes the tap, and clickHandler is then not called. The
        // model's clickHandler is looked up at each tap, so it can be set or replaced after the
        // view is made.
        if (_onClick) {
            _onClick(root, event);
            return;
        }
        if (const Value handler = root.get("clickHandler"_k); handler.isFunction())
            handler();
    });
    // The same, for those that hold only the model: the model comes first, then left, top, width and height.
    model().set("setupHighlight"_k, Value::function([this](Arguments arguments) {
                    // The fifth argument decides: without a number there, the call clears the
                    // highlight.
                    const bool bounds = arguments.size() >= 5 && arguments[4].isNumber();
                    setupHighlight(bounds ? std::optional(RectF{{arguments[1].number(), arguments[2].number()},
                                                                {arguments[3].number(), arguments[4].number()}})
                                          : std::nullopt);
                }));
}

void TutorialPopupView::onLoad(const Value& params) {
    setText(child("header"), params["popupHeader"_k]);
    setText(child("info"), params["popupText"_k]);
    // "0,0", the scripts' default, keeps the box where its document puts it.
    if (const auto place = numberPair(params["popupPos"_k]); place && (place->first > 0 || place->second > 0)) {
        child("popup").set("left"_k, percent(place->first));
        child("popup").set("top"_k, percent(place->second));
    }
    // The width comes from the first number, yet both must parse: "60,0" gives a width of 60%.
    if (const auto size = numberPair(params["popupDimm"_k]); size && size->first > 0)
        child("popup").set("width"_k, percent(size->first));
    // The amount becomes the alpha byte of a black colour: 128 gives #00000080. The clamp keeps it
    // to two hex digits, so 300 gives #000000ff.
    if (const std::optional<double> amount = params["overlayAmount"_k].optionalNumber())
        child("shade").set("aux-color"_k,
                           fmt::format("#000000{:02x}", static_cast<int>(std::clamp(*amount, 0.0, 255.0))));
    setupHighlight(std::nullopt);
}

void TutorialPopupView::setupHighlight(std::optional<RectF> bounds) {
    if (bounds) {
        setHighlightPosition(*bounds);
        return;
    }
    child("highlight").set("display"_k, "none");
    // With nothing framed, a tap on the box goes on.
    child("tutorial_hint").setVisible(true);
    ViewModel& shade = child("shade");
    shade.set("percent_left"_k, 0.5).set("percent_top"_k, 0.5).set("width"_k, 0).set("height"_k, 0);
}

void TutorialPopupView::setHighlightPosition(const RectF& bounds) {
    // Both children get the same rectangle, so the frame and the shade stay lined up on the
    // target.
    for (ViewModel* model : {&child("highlight"), &child("shade")})
        model->set("left"_k, bounds.left())
            .set("top"_k, bounds.top())
            .set("width"_k, bounds.size.w)
            .set("height"_k, bounds.size.h);
    // Undoes the none that clearing the highlight sets, which loading does at its end.
    child("highlight").set("display"_k, "block");
    // A framed target waits for its own tap: the box does not ask for one anywhere.
    child("tutorial_hint").setVisible(false);
}

namespace TutorialViews {

void Register() {
    MVCView::Register<TutorialPopupView>("tutorial_popup");
    MVCView::Register<TutorialOverlayView>("tutorial_overlay");
    MVCView::Register<TutorialCompleteView>("tutorial_complete");
}

} // namespace TutorialViews

} // namespace veldrane
