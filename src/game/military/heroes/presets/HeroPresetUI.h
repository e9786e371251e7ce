#pragma once

#include "framework/data/StaticData.h"

#include <functional>

namespace veldrane {

/// How a kind of hero tells the player to unlock loadouts: the popup's texts and where its button leads.
class HeroPresetUI final : public StaticRecord<HeroPresetUI> {
public:
    static constexpr std::string_view RESEARCH = "research";
    static constexpr std::string_view VIP = "vip";
    static constexpr std::string_view BONUS = "bonus";

    std::string goto_location() const { return text("goto_location"_k); }
    std::string research_category() const { return text("research_category"_k); }
    std::string popup_description() const { return text("popup_description"_k); }
    std::string goto_button_text() const { return text("goto_button_text"_k); }

    /// Where the button leads; empty for a place it does not know.
    std::function<void()> getHandler() const;
    /// The row that the current hero's kind names. Nothing without a kind; a kind naming no row gives null.
    static std::optional<const HeroPresetUI*> GetCurrentPresetUIData();
};

namespace PresetUtil {
/// Both the city's bonus and the cohort's gate open the page of all loadouts.
bool IsAllPresetsPageEnabled();
} // namespace PresetUtil

} // namespace veldrane
