/*
 * Applies named bonuses to a promotion's duration, with the recipe as the only parameter.
 */
#pragma once

#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

/// How bonuses change how long a promotion takes.
class MercPromotionDurationTarget final : public StaticRecord<MercPromotionDurationTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "merc_promotion_duration";

    static BonusParams GetParams(std::string_view recipeUid) { return BonusParams{{"recipe_uid", recipeUid}}; }
    /// Rounded up.
    static double ApplyDynamicBonuses(const BonusSource& city, double duration, std::string_view recipeUid) {
        // Rounding comes after the bonuses, so a fraction they produce lengthens the time: 90.2
        // becomes 91.
        return RoundUp(NamedBonus::ApplyDynamicBonuses(city, duration, kTarget, GetParams(recipeUid)));
    }
};

} // namespace veldrane
