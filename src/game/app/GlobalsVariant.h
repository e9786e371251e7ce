#pragma once

#include <string>
#include <string_view>

/// The switches in which this deployment differs from the other games of its family.
namespace veldrane::GlobalsVariant {

/// Followed by the user id, this is the name of a player who has not chosen one.
inline constexpr std::string_view kEmpireNamePrefix = "Base.";
/// Several heroes at once, each in a slot, in place of the one current hero.
inline constexpr bool kUseHeroSlots = false;
inline constexpr bool kUseProfileBG = false;
/// The city scene in which buildings are placed freely.
inline constexpr bool kUseCityScene2 = false;
/// Whether a search for a building also finds the one that becomes it by a repair, or by being unlocked.
inline constexpr bool kAllowRepairBuildingSearch = false;
inline constexpr bool kAllowUnlockBuildingSearch = false;
inline constexpr bool kHideProvinceBonusIcon = false;
inline constexpr bool kHideSalesIcon = false;
/// Whether the rename item proposes a name, and whether it opens a modal in place of a page.
inline constexpr bool GENERATE_PLAYER_NAME = false;
inline constexpr bool USE_PLAYER_RENAME_POPUP = false;

/// The switches that one run may turn: a test sets one to take that branch. Every run starts from this deployment's
/// values.
struct RunSwitches {
    /// Reinforcements take a place in a line-up of defenders, chosen on the line-up overview page.
    bool ENABLE_LINEUP_COMBAT = false;
};
RunSwitches& Switches();

/// The attribution event tokens of this platform, from the configuration's `attribution_tokens`.
std::string AdjustLoginToken();
std::string AdjustPurchaseToken();

} // namespace veldrane::GlobalsVariant
