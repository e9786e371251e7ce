/*
 * Ties promotion costs to a named bonus target, with the recipe and the resource as parameters.
 */
#pragma once

#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// How bonuses change what a promotion costs.
class MercPromotionCostTarget final : public StaticRecord<MercPromotionCostTarget, NamedBonusTarget> {
public:
    // ApplyDynamicBonuses() looks bonuses up by this name, so it has to match the bonus data.
    static constexpr std::string_view kTarget = "merc_promotion_cost";

    static BonusParams GetParams(std::string_view resource, std::string_view recipeUid);
    /// Rounded up.
    static double ApplyDynamicBonuses(const BonusSource& city, double cost, std::string_view resource,
                                      std::string_view recipeUid);
};

} // namespace veldrane
