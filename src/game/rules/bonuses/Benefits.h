#pragma once

#include "framework/core/containers/Counts.h"

#include <set>

// Bonuses grouped and ordered for display.

namespace veldrane {

class NamedBonus;
class NamedBonusCategory;

struct BenefitCategory {
    /// Null when the sheets lack it.
    const NamedBonusCategory* category = nullptr;
    std::vector<const NamedBonus*> bonuses;
};
using BenefitList = std::vector<BenefitCategory>;
/// Bonus uids.
using BenefitSet = std::set<std::string>;

BenefitList sortCategorizedBenefits(std::map<std::string, std::vector<const NamedBonus*>> bonusesByCategory);
/// Leaves out the uids without a definition or a category.
BenefitList categorizeRawBenefits(const BenefitSet& benefits);
/// The bonuses of these categories whose display requirements are met.
BenefitList getBonusesForCategories(const std::set<std::string>& categories);

/// What these definitions grant at any of their levels.
template <class Definition> BenefitSet getUniqueBenefitsFromObjects(const std::vector<const Definition*>& objects) {
    BenefitSet benefits;
    for (const Definition* object : objects) {
        for (int level = 1; level <= object->getMaxLevel(); ++level) {
            for (const auto& [uid, value] : object->getBenefits(level))
                benefits.insert(uid);
        }
    }
    return benefits;
}

} // namespace veldrane
