#include "game/buildings/model/BuildingTargets.h"

#include "game/buildings/model/Building.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

double adjusted(const SourceContext& source, double base, std::string_view target, const BonusParams& params,
                const ExtraBonuses& extras = {}) {
    return NamedBonusTarget::RoundUp(
        NamedBonus::ApplyDynamicBonuses(source.getBonusSource(), base, target, params, extras));
}

ExtraBonuses deduction(std::string prefix, std::string_view key) {
    return {{.uid = prefix.append(key), .formula = NamedBonusFormula::kDeduction}};
}

} // namespace

BonusParams BuildTimeTarget::GetParams(const Building& building, int level, std::string_view speedup_tier) {
    return {{"type", building.uid()}, {"level", level}, {"speedup_tier", speedup_tier}};
}

double BuildTimeTarget::ApplyBonuses(const SourceContext& source, const Building& building, int level) {
    const std::optional<std::string> tier = building.getMaxSpeedupTier(level);
    ExtraBonuses extras;
    if (!tier) {
        NamedBonus::AddBonusInfo(extras, "flat_time_reduction_construction", NamedBonusFormula::kDeduction);
        NamedBonus::AddBonusInfo(extras, "construction_speed", NamedBonusFormula::kMultiplicative);
    }
    return adjusted(source, building.getBuildTime(level), kTarget, GetParams(building, level, tier.value_or("")),
                    extras);
}

CountMap BuildTimeTarget::ApplyBonusesForLevels(const SourceContext& source, const Building& building, CountMap times,
                                                int current_level) {
    for (auto& [tier, time] : times)
        time = adjusted(source, time, kTarget, GetParams(building, current_level, tier));
    return times;
}

bool BuildTimeTarget::match(Key field, const Value& value) const {
    if (field.text() == "speedup_tier" && GetValue(*this, field).isAbsent())
        return value.text().empty();
    return Match(*this, field, value);
}

BonusParams BuildingCostTarget::GetParams(const Building& building, int level, std::string_view resource) {
    BonusParams params = {{"type", building.uid()}, {"level", level}};
    UlvNamedBonusUtils::AddResourceParam(params, resource);
    return params;
}

double BuildingCostTarget::ApplyBonuses(const SourceContext& source, double cost, const Building& building, int level,
                                        std::string_view resource) {
    return ApplyDynamicBonuses(source, cost, building, level, resource, kTarget, deduction("deduct_cur_", resource));
}

double BuildingCostTarget::ApplyDynamicBonuses(const SourceContext& source, double cost, const Building& building,
                                               int level, std::string_view resource_name, std::string_view target_name,
                                               const ExtraBonuses& extra_bonuses) {
    return adjusted(source, cost, target_name, GetParams(building, level, resource_name), extra_bonuses);
}

double BuildingItemCostTarget::ApplyBonuses(const SourceContext& source, double amount, const Building& building,
                                            int level, std::string_view item_uid) {
    return BuildingCostTarget::ApplyDynamicBonuses(source, amount, building, level, item_uid, kTarget,
                                                   deduction("deduct_", item_uid));
}

} // namespace veldrane
