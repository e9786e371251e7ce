#pragma once

#include "game/items/UlvNamedBonusUtils.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// How bonuses change what a promotion costs.
class MercPromotionCostTarget final : public StaticRecord<MercPromotionCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "merc_promotion_cost";

    static BonusParams GetParams(std::string_view resource, std::string_view recipeUid) {
        BonusParams params{{"recipe_uid", recipeUid}};
        UlvNamedBonusUtils::AddResourceParam(params, resource);
        return params;
    }
    /// Rounded up.
    static double ApplyDynamicBonuses(const BonusSource& city, double cost, std::string_view resource,
                                      std::string_view recipeUid) {
        return RoundUp(NamedBonus::ApplyDynamicBonuses(city, cost, kTarget, GetParams(resource, recipeUid)));
    }
};

} // namespace veldrane
