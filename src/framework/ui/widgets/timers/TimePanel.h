#pragma once

#include "platform/rml/Element.h"

/// Fills the "time_panel" component, which compares a time before and after a reduction.
namespace veldrane::TimePanel {

/// How a speed-up tier looks.
struct Tier {
    /// A tier whose feature is off shows as no tier.
    bool isFeatureEnabled = true;
    /// A text key.
    std::string name;
    std::string banner_style;
    std::string panel_style;
    std::string real_time_label_style;
    std::string icon;
};

struct Data {
    std::string original_time;
    std::string reduced_time;
    std::optional<Tier> tier_data;
};

/// Each of these does nothing without a panel.
void SetupTimePanel(const Ref<rml::Element>& panel, const Data& data);
void UpdateTimeDisplay(const Ref<rml::Element>& panel, std::string_view originalTime, std::string_view reducedTime);
void UpdateTierDisplay(const Ref<rml::Element>& panel, const std::optional<Tier>& tier);

} // namespace veldrane::TimePanel
