#pragma once

#include <string_view>

namespace veldrane::ForgePages {

inline constexpr std::string_view kCoreForgePage = "crafting_forge.rml";
inline constexpr std::string_view kPotionsPage = "crafting_potions.rml";

/// The forge of core gear from a core and pieces, and the potions with their brewing.
void Register();

} // namespace veldrane::ForgePages
