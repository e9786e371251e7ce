/*
 * Turns hero conditions into requirement results that the common checkers can show.
 */
#include "game/military/heroes/HeroChecks.h"

#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::Requirements {

RequirementResult checkHeroUnlockRequirements(const CustomHeroDefinition& hero) {
    return _checkCommonRequirements(hero.rss_cost(), joined(hero.item_cost(), hero.requirements()));
}

RequirementRow check_hero_level_requirements(int required, int heroId) {
    // An id above 0 that finds no hero is also measured by the current hero's level, while the row
    // keeps the id that was asked for.
    const Ref<Hero> hero = heroId > 0 ? Hero::Get(heroId) : nullptr;
    RequirementRow row = amountRow(RequirementKind::kHeroLevel, required, hero ? hero->level() : GetCurrentHeroLevel());
    row.hero_id = heroId;
    return row;
}

} // namespace veldrane::Requirements
