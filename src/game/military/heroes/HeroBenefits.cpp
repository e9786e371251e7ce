/*
 * Collects the benefits that heroes can have and keeps them, sorted into categories, in a Runtime
 * record. The set of uids is the source and the list is derived from it, so the list is rebuilt
 * when the current hero brings a uid not seen before.
 */
#include "game/military/heroes/HeroBenefits.h"

#include "game/crafting/CraftDefinitions.h"
#include "game/military/heroes/Hero.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/skills/Skills.h"

namespace veldrane {

namespace {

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

BenefitList getHeroBenefitList() {
    HeroBenefits& benefits = Runtime::get<HeroBenefits>();
    const bool unbuilt = benefits.list.empty();
    if (unbuilt)
        benefits.uids = definedHeroBenefits();
    // The update has to stand first: with `unbuilt` on the left, the short circuit would skip the
    // hero's own bonuses on the first build.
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
    // The insert runs for each bonus even once `added` is true, because |= does not short-circuit.
    for (const auto& [uid, value] : own->getBonuses())
        added |= Runtime::get<HeroBenefits>().uids.insert(uid).second;
    return added;
}

} // namespace veldrane
