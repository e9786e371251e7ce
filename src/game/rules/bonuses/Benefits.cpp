#include "game/rules/bonuses/Benefits.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/military/heroes/Hero.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"
#include "game/skills/Skills.h"

namespace veldrane {

namespace {

using BonusesByCategory = std::map<std::string, std::vector<const NamedBonus*>>;

struct HeroBenefits {
    BenefitSet uids;
    BenefitList list;
};

BenefitSet definedHeroBenefits() {
    std::vector<const Research*> heroResearch = Research::GetAll();
    std::erase_if(heroResearch, [](const Research* research) { return research->scope() != Research::kScopeHero; });

    BenefitSet uids = getUniqueBenefitsFromObjects(heroResearch);
    uids.merge(getUniqueBenefitsFromObjects(CraftRecipe::GetAll()));
    uids.merge(getUniqueBenefitsFromObjects(CraftGem::GetAll()));
    uids.merge(getUniqueBenefitsFromObjects(CraftCore::GetAll()));
    uids.merge(getUniqueBenefitsFromObjects(CraftPiece::GetAll()));
    uids.merge(getUniqueBenefitsFromObjects(HeroSkill::GetAll()));
    return uids;
}

} // namespace

BenefitList sortCategorizedBenefits(BonusesByCategory bonusesByCategory) {
    BenefitList list;
    for (auto& [uid, bonuses] : bonusesByCategory) {
        sortBy(bonuses, [](const NamedBonus* bonus) { return bonus->displayOrder(); });
        const NamedBonusCategory* category = NamedBonusCategory::GetByUID(uid);
        if (!category)
            log::warning("Could not find NamedBonusCategory %s", uid);
        list.push_back({category, std::move(bonuses)});
    }
    sortBy(list, [](const BenefitCategory& entry) { return entry.category ? entry.category->displayOrder() : 0; });
    return list;
}

BenefitList categorizeRawBenefits(const BenefitSet& benefits) {
    BonusesByCategory byCategory;
    for (const std::string& uid : benefits) {
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid); bonus && !bonus->displayCategory().empty())
            byCategory[bonus->displayCategory()].push_back(bonus);
    }
    return sortCategorizedBenefits(std::move(byCategory));
}

BenefitList getBonusesForCategories(const std::set<std::string>& categories) {
    BonusesByCategory byCategory;
    for (const std::string& uid : categories)
        byCategory.try_emplace(uid);
    for (const NamedBonus* bonus : NamedBonus::GetAll()) {
        const std::string category = bonus->displayCategory();
        if (categories.contains(category) && Requirements::checkRequirements(bonus->displayReqs()).passed())
            byCategory[category].push_back(bonus);
    }
    return sortCategorizedBenefits(std::move(byCategory));
}

BenefitList getHeroBenefitList() {
    HeroBenefits& benefits = Runtime::get<HeroBenefits>();
    const bool unbuilt = benefits.list.empty();
    if (unbuilt)
        benefits.uids = definedHeroBenefits();
    if (updateAdditionalHeroBenefits() || unbuilt)
        benefits.list = categorizeRawBenefits(benefits.uids);
    return benefits.list;
}

bool updateAdditionalHeroBenefits() {
    const Ref<Hero> hero = Hero::current();
    const Ref<HeroBonus> own = hero ? HeroBonus::Get(hero->id()) : nullptr;
    if (!own)
        return false;
    bool added = false;
    for (const auto& [uid, value] : own->getBonuses())
        added |= Runtime::get<HeroBenefits>().uids.insert(uid).second;
    return added;
}

} // namespace veldrane
