#include "game/skills/SkillCategories.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/Requirements.h"
#include "game/skills/BoundSkills.h"

namespace veldrane {

bool SkillUtils::IsCategoryVisible(const StaticData& category) {
    if (const auto gate = category.nonEmptyText("visible_feature_gate"_k);
        gate && !GameFeatureProvince::isActive(*gate))
        return false;
    const CountMap requirements = category.counts("visible_requirements"_k);
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

bool HeroSkillCategory::CheckPersistentSkills(int typeId, std::optional<int> heroId) {
    if (!BoundHeroSkill::isPersistentSkill(typeId))
        return true;
    return heroId && Hero::HasPersistentSkills(*heroId);
}

} // namespace veldrane
