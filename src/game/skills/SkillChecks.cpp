/*
 * Works out whether a skill level can be learned and returns the outcome together with a row for
 * what was checked. Each function takes the requirements from the skill's definition, passes them
 * to the common checkRequirements() and then adds what that check does not cover: the previous
 * level, hero requirements or a minimum level.
 */
#include "game/skills/SkillChecks.h"

#include "base/Strings.h"
#include "game/city/Empire.h"
#include "game/military/heroes/HeroChecks.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/skills/Skills.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

/// A level that is too low fails the result without naming a kind.
void addLevelRow(RequirementResult& result, const RequirementRow& row) {
    // Rows are keyed by type, so a second row of the same type replaces the first.
    result.resolved[row.type] = row;
    if (!row.passed)
        result.fail();
}

} // namespace

RequirementResult checkSkillRequirements(std::string_view skillUid, int level) {
    const HeroSkill* skill = HeroSkill::Get(skillUid);
    // An unknown skill does not fail here. It has no requirements, and the previous-level check
    // still runs on its uid.
    const CountMap requirements = skill ? skill->getRequirements(level) : CountMap();
    RequirementResult result = checkRequirements(requirements);
    requirePreviousLevel(result, skillUid, level, kHeroSkill);

    // Requirements on the hero need no definition, so the common check may have given them no row.
    for (const auto& [uid, required] : requirements) {
        if (!strings::contains(uid, "her"))
            continue;
        const std::string kind(RequirementUid::Prefix(uid));
        const Verdict verdict = meetsRequirement({uid, required});
        if (!verdict.passed)
            result.fail(kind);
        // Overwrites the row the common check may have stored under this uid, so the verdict shown
        // is the one just taken.
        result.resolved[uid] = {.type = kind, .need = required, .have = verdict.have, .passed = verdict.passed};
    }
    return result;
}

RequirementResult checkHeroSkillRequirements(std::string_view skillUid, int level, int heroId) {
    RequirementResult result;
    const HeroSkill* skill = HeroSkill::Get(skillUid);
    if (!skill) {
        result.fail();
        return result;
    }
    // Replaces the whole result, so the level row has to be added afterwards.
    result = checkRequirements(skill->getRequirementsForSkill(level));
    if (const int heroLevel = skill->getHeroLevelReq(level); heroLevel > 0)
        addLevelRow(result, check_hero_level_requirements(heroLevel, heroId));
    return result;
}

RequirementResult checkPlayerSkillRequirements(std::string_view skillUid, int level) {
    RequirementResult result;
    const PlayerSkill* skill = PlayerSkill::Get(skillUid);
    if (!skill) {
        result.fail();
        return result;
    }
    result = checkRequirements(skill->getRequirements(level));
    // A required level of 0 means there is none, and no row is added for it.
    if (const int playerLevel = skill->getPlayerLevelReq(level); playerLevel > 0)
        addLevelRow(result, amountRow(kPlayerLevel, playerLevel, Empire::getLevel()));
    return result;
}

} // namespace veldrane::Requirements
