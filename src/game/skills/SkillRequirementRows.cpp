/*
 * Supplies the name and level image of hero and beast skills in requirement lists, through one
 * template registered for both kinds.
 */
#include "game/skills/SkillRequirementRows.h"

#include "game/rules/requirements/RequirementListUtil.h"
#include "game/skills/Skills.h"

namespace veldrane::SkillRequirementRows {

namespace {

using namespace RequirementListUtil;

template <class Skill>
std::optional<RequirementDisplay> skill(const RequirementRow& row, const std::function<void()>&) {
    // A uid without a definition still yields a row, with an empty image.
    const Skill* definition = Skill::GetByUID(row.uid);
    return {{.name = nameOf(definition), .image = definition ? definition->getLevelImage(levelOf(row)) : ""}};
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kHeroSkill, skill<HeroSkill>);
    RegisterProcessor(RequirementKind::kBeastSkill, skill<BeastSkill>);
}

} // namespace veldrane::SkillRequirementRows
