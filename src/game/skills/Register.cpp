#include "game/skills/Register.h"

#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"

namespace veldrane::SkillsFeature {

void Register() {
    HeroSkill::Subclass();
    HeroSkillCategory::Subclass();
    BeastSkillCategory::Subclass();
    BeastSkill::Subclass();
    PlayerSkill::Subclass();
    PlayerSkillCategory::Subclass();
    PlayerSkillProgression::Subclass();
    BoundHeroSkill::_subclass();
    BoundBeastSkill::_subclass();
    BoundPlayerSkill::_subclass();
    HeroSkillPreset::_subclass();
    PresetHeroSkill::_subclass();
    PresetBeastSkill::_subclass();
    HeroAscendedLevel::_subclass();
    BeastAscendedLevel::_subclass();
    BeastSkillPreset::_subclass();
}

} // namespace veldrane::SkillsFeature
