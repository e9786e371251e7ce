/*
 * Groups bonus definitions by display category and orders both the groups and the bonuses in them.
 * One entry point starts from bonus uids, the other from category uids and every definition; both
 * fill a map by category and hand it to sortCategorizedBenefits. The lists point at the
 * definitions and do not own them.
 */
#include "game/rules/bonuses/Benefits.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

namespace {

using BonusesByCategory = std::map<std::string, std::vector<const NamedBonus*>>;

} // namespace

BenefitList sortCategorizedBenefits(BonusesByCategory bonusesByCategory) {
    BenefitList list;
    for (auto& [uid, bonuses] : bonusesByCategory) {
        sortBy(bonuses, [](const NamedBonus* bonus) { return bonus->displayOrder(); });
        const NamedBonusCategory* category = NamedBonusCategory::GetByUID(uid);
        // An unknown category is logged but still listed with its bonuses.
        if (!category)
            log::warning("Could not find NamedBonusCategory %s", uid);
        list.push_back({category, std::move(bonuses)});
    }
    // A null category sorts with the key 0, level with a real category whose display order is 0.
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
    // Creating the entries first keeps a category in the result, with an empty list, even when
    // none of its bonuses pass.
    for (const std::string& uid : categories)
        byCategory.try_emplace(uid);
    for (const NamedBonus* bonus : NamedBonus::GetAll()) {
        const std::string category = bonus->displayCategory();
        if (categories.contains(category) && Requirements::checkRequirements(bonus->displayReqs()).passed())
            byCategory[category].push_back(bonus);
    }
    return sortCategorizedBenefits(std::move(byCategory));
}

} // namespace veldrane
