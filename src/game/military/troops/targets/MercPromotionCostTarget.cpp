/*
 * Passes a promotion's cost through the named bonuses registered for its target, then rounds the
 * result. GetParams() narrows the lookup to one recipe and one resource, so a price in several
 * resources takes one call for each.
 */
#include "game/military/troops/targets/MercPromotionCostTarget.h"

#include "game/items/UlvNamedBonusUtils.h"

namespace veldrane {

BonusParams MercPromotionCostTarget::GetParams(std::string_view resource, std::string_view recipeUid) {
    BonusParams params{{"recipe_uid", recipeUid}};
    UlvNamedBonusUtils::AddResourceParam(params, resource);
    return params;
}

double MercPromotionCostTarget::ApplyDynamicBonuses(const BonusSource& city, double cost, std::string_view resource,
                                                    std::string_view recipeUid) {
    return RoundUp(NamedBonus::ApplyDynamicBonuses(city, cost, kTarget, GetParams(resource, recipeUid)));
}

} // namespace veldrane
