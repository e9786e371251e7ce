#pragma once

#include "framework/ui/documents/UIDocument.h"

#include <cstdint>
#include <string>

namespace veldrane {

class AllianceBattleMark;

/// This build's switches of the battle mark screens.
namespace BattleMarksVariant {

/// One popup explains all three kinds of intelligence, in place of one popup for each.
inline bool show_combined() {
    return true;
}
/// Going to a mark whose detailed intelligence is locked does not offer to unlock it.
inline bool upsell_v2_unlocks() {
    return false;
}
/// Placing a mark may offer the boosts of detailed intelligence, or the gold store.
inline bool allow_consumables_use() {
    return true;
}

} // namespace BattleMarksVariant

/// What the mark screens show of a mark's intelligence, and the request that places a mark.
namespace BattleMarkUtils {

/// The target of a new mark, as the world map knows it.
struct MarkInfo {
    std::int64_t marked_user_id = 0;
    int marked_empire_id = 0;
    int marked_city_id = 0;
    int marked_province_id = 0;
    int marked_chunk_id = 0;
    int marked_tile_id = 0;
    std::string empire_name;
    std::string alliance_tag;
};

bool CanShowHeroStatusIcon();
bool CanShowTeleportIcon();
bool CanShowTruceIcon();
bool IsHeroStatusIconLocked(const AllianceBattleMark& mark);
bool IsTeleportIconLocked(const AllianceBattleMark& mark);
bool IsTruceIconLocked(const AllianceBattleMark& mark);
bool IsHeroStatusIconActive(const AllianceBattleMark& mark);
bool IsTeleportIconActive(const AllianceBattleMark& mark);
bool IsTruceIconActive(const AllianceBattleMark& mark);
bool CanShowTeleportDirection(const AllianceBattleMark& mark);
bool CanShowTruceDuration(const AllianceBattleMark& mark);
std::string GetHeroStatusIcon(const AllianceBattleMark& mark);
std::string GetTeleportIcon(const AllianceBattleMark& mark);
std::string GetTruceIcon(const AllianceBattleMark& mark);
void ShowHeroStatusPopup(const AllianceBattleMark& mark);
void ShowTeleportPopup(const AllianceBattleMark& mark);
void ShowTrucePopup(const AllianceBattleMark& mark);
bool CanBoostTeleportInfo();
bool CanBoostPeaceShieldInfo();
bool OkToShowConsumablesPopup();
/// Places the mark on behalf of the document, which owns the request; it closes on success when `autoClose` is set.
void RequestAddMark(UIDocument& document, const MarkInfo& info, bool autoClose);

} // namespace BattleMarkUtils

} // namespace veldrane
