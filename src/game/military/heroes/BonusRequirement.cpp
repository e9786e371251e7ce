/*
 * Compares the hero's bonuses with the thresholds and stops at the first shortfall. Reaching one
 * exactly is enough; with no thresholds listed, the benefits get 0.
 */
#include "game/military/heroes/BonusRequirement.h"

#include "game/military/heroes/Hero.h"

namespace veldrane {

CountMap BonusRequirement::getAppliedBenefits(const Hero& hero) const {
    double total = 0;
    for (const auto& [uid, threshold] : counts("bonus_apply_requirements"_k)) {
        total = hero.getBonus(uid);
        if (total < threshold)
            return {};
    }
    CountMap benefits;
    for (const std::string& uid : texts("bonuses_to_apply"_k))
        benefits[uid] = total;
    return benefits;
}

} // namespace veldrane
