#pragma once

#include "base/math/Rect.h"
#include "framework/ui/views/View.h"

#include <functional>
#include <optional>

namespace veldrane {

struct ClickEvent;

/// The tutorial's message as a view: a box with the step's header and text, a frame on the target and a shade
/// around it, over the whole screen so that a tap anywhere reaches the click listener. Its data is a step record, or a
/// script's popup info.
class TutorialPopupView final : public View {
public:
    using ClickListener = std::function<void(ViewModel& model, const ClickEvent& event)>;

    static ViewDeclaration Elements();

    /// Frames the rectangle, in the units of element render rectangles, and shades around it; with nothing, the frame
    /// goes and the shade covers the whole screen. The box's "Tap to continue" shows only while nothing is framed.
    void setupHighlight(std::optional<RectF> bounds);
    void setHighlightPosition(const RectF& bounds);
    /// Called for every tap on the popup, in place of the one before; without one, a function that the model holds as
    /// "clickHandler" is called.
    void setClickListener(ClickListener listener) { _onClick = std::move(listener); }

private:
    void onInit() override;
    void onLoad(const Value& params) override;

    ClickListener _onClick;
};

/// A clear layer under the tutorial's popups that keeps every tap from what lies beneath, while the first-time
/// tutorial runs.
class TutorialOverlayView final : public View {
public:
    static ViewDeclaration Elements() { return {}; }
};

/// A small banner that tells an automated run that the first-time tutorial is over.
class TutorialCompleteView final : public View {
public:
    static ViewDeclaration Elements() { return {}; }
};

namespace TutorialViews {
void Register();
}

} // namespace veldrane
