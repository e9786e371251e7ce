/*
 * Tests skill requirements against learned skills: Register hands one function per skill class to
 * RequirementCheckers, and each reduces its query to a level for atLeast.
 */
#include "game/skills/SkillRequirementChecks.h"

#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/Checkers.h"
#include "game/skills/BoundSkills.h"

namespace veldrane::SkillRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkHeroSkill(const Query& query) {
    const Ref<Hero> hero = Hero::current();
    // Only the current hero counts; without one, level 0 is compared.
    return atLeast(hero ? BoundHeroSkill::GetLevel(keyOf(query), hero->id()) : 0, query);
}

Verdict checkBeastSkill(const Query& query) {
    const BeastSkill* skill = definitionOf<BeastSkill>(query);
    // The record is found by beast and skill, so the skill's definition must lead to its beast
    // first. A gap at any step leaves null and ends as level 0.
    const StaticData* beast = skill ? StaticData::FetchByUID(skill->beast_definition_uid()) : nullptr;
    const Ref<BoundBeastSkill> learned = beast ? BoundBeastSkill::Get(beast->id(), skill->id()) : nullptr;
    return atLeast(learned ? learned->level() : 0, query);
}

Verdict checkPlayerSkill(const Query& query) {
    return atLeast(BoundPlayerSkill::GetLevel(keyOf(query)), query);
}

} // namespace

void Register() {
    RequirementCheckers::ForClass(CheckType::City, "HeroSkill", checkHeroSkill);
    RequirementCheckers::ForClass(CheckType::City, "BeastSkill", checkBeastSkill);
    RequirementCheckers::ForClass(CheckType::City, "PlayerSkill", checkPlayerSkill);
}

} // namespace veldrane::SkillRequirementChecks
