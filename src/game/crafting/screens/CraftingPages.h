/*
 * Names the four crafting documents and declares the call that binds each name to the controller
 * that runs its page.
 */
#pragma once

#include <string_view>

namespace veldrane::CraftingPages {

inline constexpr std::string_view kCraftPage = "crafting_craft.rml";
inline constexpr std::string_view kCombinePage = "crafting_combine.rml";
inline constexpr std::string_view kEquipmentPage = "crafting_equipment.rml";
inline constexpr std::string_view kCollectiblePage = "crafting_collectible.rml";

void Register();

} // namespace veldrane::CraftingPages
