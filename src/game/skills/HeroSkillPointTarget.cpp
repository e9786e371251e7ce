/*
 * Builds the parameters that select a hero's skill bonuses, with both keys present even when there
 * is no hero or no custom definition: the definition is then the empty text.
 */
#include "game/skills/HeroSkillPointTarget.h"

#include "game/military/heroes/Hero.h"

namespace veldrane::HeroSkillPointTarget {

BonusParams GetParams(const Hero& hero, std::string_view typeName) {
    const CustomHeroDefinition* definition = hero.customDefinition();
    return {{"hero_definition", definition ? definition->uid() : std::string()}, {"hero_skill_type", typeName}};
}

BonusParams GetParams(const Hero* hero, std::string_view typeName) {
    if (hero)
        return GetParams(*hero, typeName);
    return {{"hero_definition", std::string()}, {"hero_skill_type", typeName}};
}

} // namespace veldrane::HeroSkillPointTarget
