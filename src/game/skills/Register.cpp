/*
 * Hooks the skills feature into the framework: requirement rows and checks, static and synced
 * record classes, pages, screens, and the destinations that lead to them. One call to Register()
 * does it all in a fixed sequence and finally subscribes to cohort changes, which make HeroSkill
 * drop its cached data.
 */
#include "game/skills/Register.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/scene/SceneManager.h"
#include "game/app/GotoManager.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/SkillRequirementChecks.h"
#include "game/skills/SkillRequirementRows.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "game/skills/hero/HeroSkillPages.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "game/skills/player/PlayerSkillPages.h"
#include "game/skills/player/PlayerSkillTreeScene.h"

namespace veldrane::SkillsFeature {

namespace {
// Lives in the runtime and not in a local of Register(), so the connection is still held after
// that call returns. A second call would assign a new connection over it.
struct CohortWatch {
    Connection connection;
};
} // namespace

void Register() {
    SkillRequirementRows::Register();
    SkillRequirementChecks::Register();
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
    // The updates of these two classes fill the indexes that their slot lookups read.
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
    PlayerSkillPage::Subclass();
    BeastSkillPage::Subclass();
    BeastSkillViews::Register();
    HeroSkillPage::Subclass();
    HeroSkillScreens::Register();
    // Goto destinations are registered one by one for hero and player skills.
    GotoManager::Register<HeroSkillGotoDestination>();
    SceneManager::RegisterManagedScene<PlayerSkillTreeScene>();
    GotoManager::Register<PlayerSkillGotoDestination>();
    // The types of each kind follow the gates, which change with the cohorts.
    Runtime::get<CohortWatch>().connection =
        GameFeatureCohort::_addClassListener([] { HeroSkill::InvalidateCachedData(); });
}

} // namespace veldrane::SkillsFeature
