/*
 * Measures the player's heroes against requirements and registers each check by uid or by class. A
 * check reduces the heroes to one number, which atLeast compares with the query; a missing hero
 * counts as 0 or as having none.
 */
#include "game/military/heroes/HeroRequirementChecks.h"

#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementUid.h"

namespace veldrane::HeroRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkHeroPointsSpent(const Query& query) {
    const Ref<Hero> hero = Hero::current();
    return atLeast(hero ? hero->spentHeroSkillPoints() : 0, query);
}

Verdict checkHeroLevel(const Query& query) {
    const Ref<Hero> hero = Hero::GetDefaultHero();
    return atLeast(hero ? hero->level() : 0, query);
}

Verdict checkHeroesLevel(const Query& query) {
    // The threshold is part of the requirement's uid; without a readable number nothing can meet
    // it.
    const std::optional<double> level = Value(RequirementUid::Parameter(query.uid, "level")).optionalNumber();
    if (!level)
        return haveNone();
    int count = 0;
    // Each hero at or above the threshold adds one: levels 5, 12 and 20 against 10 give 2.
    for (const Ref<Hero>& hero : Hero::GetAll())
        count += hero->level() >= *level;
    return atLeast(count, query);
}

Verdict checkCustomHero(const Query& query) {
    // The definition's id serves as the hero's id.
    const Ref<Hero> hero = Hero::Get(definitionOf(query)->id());
    return hero ? atLeast(hero->level(), query) : haveNone();
}

} // namespace

void Register() {
    RequirementCheckers::ForUid("hero_total_points_spent", checkHeroPointsSpent);
    RequirementCheckers::ForUid("hero_level", checkHeroLevel);
    RequirementCheckers::ForClass(CheckType::City, "CustomHeroDefinition", checkCustomHero);
    RequirementCheckers::ForClass(CheckType::City, "HeroesLevelRequirement", checkHeroesLevel);
}

} // namespace veldrane::HeroRequirementChecks
