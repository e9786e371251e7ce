#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

namespace veldrane {

class CombatPreset;

/// The barracks' preset screens: the list of the city's preset slots and the editor that fills one.
namespace CombatPresetScreens {

inline constexpr std::string_view kPage = "combat_presets.rml";
inline constexpr std::string_view kEditor = "combat_preset_edit.rml";

/// Whether the player may keep presets at all.
bool Available();
/// What the preset sends, in a line: each unit with its amount, then the hero, the beasts and the monsters.
std::string Summary(const CombatPreset& preset);
void Register();

} // namespace CombatPresetScreens

} // namespace veldrane
