/*
 * Opens the invitation to join an alliance as a modal and tells its document which part of the
 * game led there.
 */
#pragma once

#include "framework/ui/widgets/Popup.h"

/// The invitation to join an alliance.
namespace veldrane::AlliancePopup {

inline constexpr std::string_view kShowFromGoldCoin = "gold_coin";
inline constexpr std::string_view kShowFromCreature = "creature";
inline constexpr std::string_view kShowFromEvent = "event";
inline constexpr std::string_view kShowFromWonderDungeon = "wonder_dungeon";
inline constexpr std::string_view kShowFromAllianceResearch = "alliance_research";

// The reason is passed on unchecked as `display_reason`, so a misspelled literal still compiles;
// the constants above avoid that.
inline void show(std::string_view reason) {
    Popup::LoadModal("alliance_joinalliance_popup.rml", {{"display_reason", reason}});
}

} // namespace veldrane::AlliancePopup
