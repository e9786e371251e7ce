#pragma once

#include "game/rules/calculator/BonusCalculator.h"

#include <string_view>

namespace veldrane {

class Hero;

/// The bonus target of the skill points that heroes earn.
namespace HeroSkillPointTarget {
inline constexpr std::string_view HERO_SKILL_POINT_TARGET = "hero_skill_point";
inline constexpr std::string_view HERO_SKILL_PRESET_TARGET = "hero_skill_preset";
/// `hero_definition`, the uid of the hero's kind or the empty text, and `hero_skill_type`, the skill type's name.
BonusParams GetParams(const Hero& hero, std::string_view typeName);
/// The same with the empty text for no hero.
BonusParams GetParams(const Hero* hero, std::string_view typeName);
} // namespace HeroSkillPointTarget

} // namespace veldrane
