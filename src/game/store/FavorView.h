#pragma once

#include "base/NotBuilt.h"

#include <string>

/// The pages on which sales are offered in context. An item's or a research's uid follows a `_BASE`.
namespace veldrane::FavorView {

inline constexpr std::string_view PAGE_BUILDING_GATES = "building_gates";
inline constexpr std::string_view PAGE_CEMETERY = "cemetery";
inline constexpr std::string_view PAGE_COMMANDER_TROOPS = "commander_troops";
inline constexpr std::string_view PAGE_EMBEDDED_FEATURE_BEAST_SKILL = "embedded_feature_beast_skill";
inline constexpr std::string_view PAGE_EMBEDDED_FEATURE_ORACLE_TEMPLE = "embedded_feature_oracle_temple";
inline constexpr std::string_view PAGE_ITEM_GATE_BASE = "item_gate_";
inline constexpr std::string_view PAGE_HERO_LEVEL_UNLOCK_ITEM_BASE = "hero_level_unlock_item_";
inline constexpr std::string_view PAGE_RESEARCH_GATE_BASE = "research_gate_";
inline constexpr std::string_view PAGE_RURAL_PLOT = "rural_plot";
inline constexpr std::string_view PAGE_UNLOCK_BUILDING_BASE = "unlock_building_";
inline constexpr std::string_view PAGE_UNLOCK_ENCHANTERS_HALL = "unlock_enchanters_hall";
inline constexpr std::string_view PAGE_UNLOCK_OFFICER_TRAIN = "unlock_officer_train";
inline constexpr std::string_view PAGE_URBAN_PLOT = "urban_plot";
inline constexpr std::string_view PAGE_SECOND_BUILD = "second_build";
inline constexpr std::string_view PAGE_SECOND_RESEARCH = "second_research";
inline constexpr std::string_view PAGE_UPGRADE_ENCHANTERS_HALL = "upgrade_enchanters_hall";
inline constexpr std::string_view PAGE_UPGRADE_OFFICER_TRAIN = "upgrade_officer_train";

inline constexpr std::string_view kFormatIcon = "icon";

/// The page that sells an item which the use of another consumes.
inline std::string GetPageFavorItemUseCost(std::string_view /*itemUid*/) {
    NOT_BUILT("FavorView::GetPageFavorItemUseCost");
    return {};
}

/// The page of the sale that is shown inside a building's page.
inline std::string GetPageEmbeddedCityBuilding(std::string_view /*buildingUid*/) {
    NOT_BUILT("FavorView::GetPageEmbeddedCityBuilding");
    return {};
}

/// The page of the offers of more loadout slots for that hero.
inline std::string GetPageHeroGearPresetSlot(int /*heroId*/) {
    NOT_BUILT("FavorView::GetPageHeroGearPresetSlot");
    return {};
}

} // namespace veldrane::FavorView
