#pragma once

#include "framework/ui/documents/UIDocument.h"

#include <array>

namespace veldrane {

class MonsterToggle;

/// What the monster list tells its host. Each event carries the `monster_toggle` that was touched.
namespace MonsterListEvents {

inline constexpr std::string_view EGG_CLICK = "onEggClick";
inline constexpr std::string_view MONSTER_CLICK = "onMonsterClick";
inline constexpr std::string_view FAVORITE_CLICK = "onFavoriteClick";

} // namespace MonsterListEvents

namespace MonsterTabList {

namespace tab_ids {
inline constexpr std::string_view monster = "monster";
inline constexpr std::string_view favorite = "favorite";
} // namespace tab_ids

namespace tab_indexs {
inline constexpr int monster = 1;
inline constexpr int favorite = 2;
} // namespace tab_indexs

struct Tab {
    std::string_view text;
    std::string_view id;
};

inline constexpr std::array tabs = {Tab{"monster_tabs_title", tab_ids::monster},
                                    Tab{"favorite_monster_tabs_title", tab_ids::favorite}};

} // namespace MonsterTabList

namespace MonsterToggleBenefitsPopupVariant {

/// Takes `title`, `benefits` and, for the monster section, `monster_toggle`.
inline constexpr std::string_view kDocument = "monster_toggle_benefits_popup.rml";

void Register();
/// Fills the monster section, which stays hidden without a kind.
void onload(UIDocument& document, const MonsterToggle* monster_toggle);

} // namespace MonsterToggleBenefitsPopupVariant

/// The reward of a crate that has brought a monster to its rank: the crate, which opens at a tap, and what it held.
/// `MonsterLevelManager::LoadAnimation` opens them from the rank's `chest_animation` and `chest_open_animation`.
namespace MonsterRankRewards {

/// Takes `resp`, `animations`, `target_rank` and `last_animation`.
inline constexpr std::string_view kChest = "bestiary_crate_chest.rml";
/// Takes `resp`, whose `monster_ranks` map each rank received to its count, `max_rank_uid` the rank reached.
inline constexpr std::string_view kRewards = "bestiary_crate_rewards_popup.rml";

void Register();

} // namespace MonsterRankRewards

} // namespace veldrane
