#include "game/skills/Register.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureCohort.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"

namespace veldrane::SkillsFeature {

namespace {
struct CohortWatch {
    Connection connection;
};
} // namespace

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
    AbilityDef::Subclass();
    AscendedLevel::Subclass();
    HeroSkillSection::Subclass();
    BeastSkillSection::Subclass();
    PlayerSkillSection::Subclass();
    // The types of each kind follow the gates, which change with the cohorts.
    Runtime::get<CohortWatch>().connection =
        GameFeatureCohort::_addClassListener([] { HeroSkill::InvalidateCachedData(); });
}

} // namespace veldrane::SkillsFeature
