/*
 * Sends the costs, item counts and times of research through the named bonuses and rounds the
 * outcome up. The three targets share the parameters built by GetParams, by which bonuses can be
 * matched to a category, research, level and resource. Both cost targets run through one function
 * and differ in the target name they pass.
 */
#include "game/research/ResearchTargets.h"

#include "game/items/UlvNamedBonusUtils.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

BonusParams ResearchCostTarget::GetParams(const Research& research, int level,
                                          std::optional<std::string_view> resource) {
    BonusParams params = {{"category", research.category()}, {"type", research.uid()}, {"level", level}};
    // Without a resource the parameter is left out altogether, which is how the time target calls
    // this.
    if (resource)
        UlvNamedBonusUtils::AddResourceParam(params, *resource);
    return params;
}

double ResearchCostTarget::ApplyBonuses(const SourceContext& source, double cost, const Research& research, int level,
                                        std::string_view resource_name, const ExtraBonuses& extra_bonuses) {
    return ApplyDynamicBonuses(source, cost, research, level, resource_name, kTarget, extra_bonuses);
}

double ResearchCostTarget::ApplyDynamicBonuses(const SourceContext& source, double cost, const Research& research,
                                               int level, std::string_view resource_name, std::string_view target_name,
                                               const ExtraBonuses& extra_bonuses) {
    const BonusParams params = GetParams(research, level, resource_name);
    // Rounding comes once, after the bonuses, so fractions do not add up between them: a cost
    // lowered to 90.2 is charged as 91.
    return RoundUp(NamedBonus::ApplyDynamicBonuses(source.getBonusSource(), cost, target_name, params, extra_bonuses));
}

double ResearchItemCostTarget::ApplyBonuses(const SourceContext& source, double count, const Research& research,
                                            int level, std::string_view item_uid, const ExtraBonuses& extra_bonuses) {
    // The item uid travels in the resource parameter, so items and resources are told apart by the
    // target name.
    return ResearchCostTarget::ApplyDynamicBonuses(source, count, research, level, item_uid, kTarget, extra_bonuses);
}

double ResearchTimeTarget::ApplyBonuses(const SourceContext& source, double time, const Research& research, int level,
                                        const ExtraBonuses& extra_bonuses) {
    BonusParams params = ResearchCostTarget::GetParams(research, level);
    // The tier parameter has to be in place before the bonuses are applied, since they are given
    // these parameters to match against.
    UlvNamedBonusUtils::AddSpeedupTierParam(params, research, level);
    return RoundUp(NamedBonus::ApplyDynamicBonuses(source.getBonusSource(), time, TARGET, params, extra_bonuses));
}

} // namespace veldrane
