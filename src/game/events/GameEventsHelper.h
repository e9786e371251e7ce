#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <array>
#include <string_view>

namespace veldrane::rml {
class Document;
}

/// The one game-event icon of the heads-up display, and the prize rows of the event pages.
namespace veldrane::GameEventsHelper {

/// The HUD icon slot that the icon takes.
inline constexpr std::string_view kIconId = "GameEvents";
inline constexpr std::string_view CrystalCaptureEventName = "crystalcaptureevent";

/// This build's order of the icon kinds: regional super wonder, kingdom against kingdom, treasure kingdom, crystal,
/// kill.
inline constexpr std::array<int, 5> IconPriorityList{4, 1, 5, 2, 3};
inline constexpr bool is_supporting_arena_event = false;

void InitEventIcons();
bool IsSupportingArenaEvents();
Ref<rml::Document> GetCurrentVisibleEventIcon();
/// Shows the icon of the kind that wins, while the active scene shows event buttons and no tutorial runs; keeps the
/// icon shown when no kind qualifies.
void ShowGameEventIcons();
void HideGameEventIcons();

/// Rows of `name`, `item` and `count`: the prizes whose items are known, then the prizes meant for another city.
Value GetPrizeData(const Value& prizes, const Value& linkedPrizes);

} // namespace veldrane::GameEventsHelper
