#include "game/skills/Register.h"

#include "game/skills/BoundSkills.h"

namespace veldrane::SkillsFeature {

void Register() {
    HeroSkill::Subclass();
    BeastSkill::Subclass();
    PlayerSkill::Subclass();
    BoundHeroSkill::_subclass();
    BoundBeastSkill::_subclass();
    BoundPlayerSkill::_subclass();
}

} // namespace veldrane::SkillsFeature
