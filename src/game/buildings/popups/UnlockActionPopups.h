#pragma once

#include <string_view>

/// What a building holds back until it is won: the raiders to beat, the soldiers to free, or the time until it opens.
/// Each is given the building's data, the attack and recruit popups as `data`, the progress page as its parameters.
namespace veldrane::UnlockActionPopups {

inline constexpr std::string_view kAttack = "v_attack_popup.rml";
inline constexpr std::string_view kRecruit = "v_recruit_popup.rml";
inline constexpr std::string_view kProgress = "ascended_city_progress_popup.rml";

void Register();

} // namespace veldrane::UnlockActionPopups
