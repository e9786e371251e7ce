#pragma once

/// The spender hub, the chest contents popups and the multiplier chest documents.
namespace veldrane::SpenderScreens {

inline constexpr const char* kHub = "spender_hub.rml";
inline constexpr const char* kContentsPopup = "spender_contents_popup.rml";
inline constexpr const char* kUnlockedPopup = "spender_reward_unlocked_popup.rml";
inline constexpr const char* kMultiplierPage = "multiplier_chest.rml";

void Register();

} // namespace veldrane::SpenderScreens
