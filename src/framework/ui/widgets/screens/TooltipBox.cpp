/*
 * Fills the tool tip with its headline and text, places it beside the element it explains, and
 * closes it on a backdrop tap or a tool tip notification. The texts must be set before placing,
 * because the position depends on the measured size.
 */
#include "framework/ui/widgets/screens/TooltipBox.h"

#include "base/Numbers.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/controls/TooltipUtils.h"
#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane {

namespace {

constexpr double kGap = 6;

// An anchor at left 100 and 40 wide centres a box 120 wide at 60; clamping then keeps it kGap from
// the sides.
void place(rml::Element& box, const RectF& anchor) {
    box.UpdateLayout(); // A view loads under a layout lock.
    const double width = box.GetOffsetWidth(), height = box.GetOffsetHeight();
    const double above = anchor.top() - kGap - height;
    const double centred = anchor.left() + (anchor.size.w - width) / 2;
    box.SetProperty("left", clamp(centred, kGap, box.GetOwnerDocument()->GetClientWidth() - kGap - width));
    // With the anchor's top at 50 and a box 60 high, the place above would be -16, so the box goes
    // below.
    box.SetProperty("top", above >= kGap ? above : anchor.bottom() + kGap);
}

} // namespace

void TooltipBox::onLoad(const Value& params) {
    const Subtree page(model().getImpl());
    page.setMarkup("headline", DisplayText::FromValue(params["headline"_k]).toMarkup());
    page.setMarkup("text", DisplayText::FromValue(params["text"_k]).toMarkup());
    // Without an anchor element the box stays where its document puts it.
    if (const auto anchor = params["uiElement"_k].as<rml::Element>())
        place(*page.find("tooltip"), anchor->GetRenderedBounds());

    child("tooltip_backdrop").onClick([this] { close(); });
    for (const std::string_view name : {TooltipUtils::kNewTooltip, TooltipUtils::kCloseToolTip})
        listen(ZRNotificationCenter::GetInstance().addObserver(name, [this] { close(); }));
}

} // namespace veldrane
