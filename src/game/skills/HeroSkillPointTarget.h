#pragma once

#include "game/rules/calculator/BonusCalculator.h"

#include <string_view>

namespace veldrane {

class Hero;

/// The bonus target of the skill points that heroes earn.
namespace HeroSkillPointTarget {
inline constexpr std::string_view HERO_SKILL_POINT_TARGET = "hero_skill_point";
/// `hero_definition`, the uid of the hero's kind or the empty text, and `hero_skill_type`, the skill type's name.
BonusParams GetParams(const Hero& hero, std::string_view typeName);
} // namespace HeroSkillPointTarget

} // namespace veldrane
