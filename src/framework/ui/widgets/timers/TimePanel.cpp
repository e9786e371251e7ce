/*
 * Fills the parts of a time panel by their ids: the two times, and the look of a speed-up tier.
 * `SetupTimePanel` does both, and the two update functions can also be called alone to refresh one
 * half.
 */
#include "framework/ui/widgets/timers/TimePanel.h"

#include "framework/ui/documents/Subtree.h"

namespace veldrane::TimePanel {

void SetupTimePanel(const Ref<rml::Element>& panel, const Data& data) {
    UpdateTimeDisplay(panel, data.original_time, data.reduced_time);
    UpdateTierDisplay(panel, data.tier_data);
}

void UpdateTimeDisplay(const Ref<rml::Element>& panel, std::string_view originalTime, std::string_view reducedTime) {
    const Subtree parts(panel);
    parts.setLocalizedText("time_label", originalTime);
    parts.setLocalizedText("real_time_label", reducedTime);
}

void UpdateTierDisplay(const Ref<rml::Element>& panel, const std::optional<Tier>& tier) {
    const Subtree parts(panel);
    // A tier that is missing and one whose feature is off take the same path from here on.
    const bool hasTier = tier && tier->isFeatureEnabled;
    std::string labelClasses = "vertical_align green_text";
    if (hasTier) {
        parts.setAttribute("title_bg", "class", "speedup_title " + tier->banner_style);
        parts.setLocalizedText("timer_name", tier->name);
        parts.setAttribute("real_time_icon", "src", tier->icon);
        if (!tier->real_time_label_style.empty())
            labelClasses += " " + tier->real_time_label_style;
    }
    parts.setVisible("title", hasTier);
    parts.setVisible("real_time_icon", hasTier);
    // The class is written without a tier as well, so a panel that showed one before loses its
    // style.
    parts.setAttribute("c_time_panel", "class", hasTier ? "time_panel_margin " + tier->panel_style : "");
    parts.setAttribute("time_icon", "src", hasTier ? tier->icon : "clock_icon.png");
    parts.setAttribute("real_time_label", "class", labelClasses);
}

} // namespace veldrane::TimePanel
