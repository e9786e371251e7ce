/*
 * Works out the time that an item takes off after the city's bonuses, with extra percentage
 * bonuses for tiers up to 1.
 */
#include "game/items/catalogue/SpeedupTimeTarget.h"

#include "base/Strings.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

// An item without a type gets the base back, unrounded.
double SpeedupTimeTarget::ApplyBonuses(const BonusSource& city, double base, const FavorItem& item) {
    if (item.type().empty())
        return base;

    const int tier = UlvNamedBonusUtils::SpeedupTierOf(item.itemTier());
    ExtraBonuses extras;
    if (tier <= 1) {
        NamedBonus::AddBonusInfo(extras, "speedup_time_bonus", NamedBonusFormula::kPercentage);
        // The type "Training" adds "training_time_bonus"; "speedup" is skipped because it would
        // add "speedup_time_bonus" twice.
        if (const std::string type = strings::lower(item.type()); type != "speedup")
            NamedBonus::AddBonusInfo(extras, type + "_time_bonus", NamedBonusFormula::kPercentage);
    }
    return RoundUp(NamedBonus::ApplyDynamicBonuses(city, base, kTarget, GetParams(tier), extras));
}

} // namespace veldrane
