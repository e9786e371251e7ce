#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Building;
class SourceContext;

/// Which build times a bonus shortens. Every result here is rounded up.
class BuildTimeTarget final : public StaticRecord<BuildTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "build_time";

    static BonusParams GetParams(const Building& building, int level, std::string_view speedup_tier);
    static double ApplyBonuses(const SourceContext& source, const Building& building, int level);
    /// For times summed by speed-up tier. The flat construction bonuses do not count here.
    static CountMap ApplyBonusesForLevels(const SourceContext& source, const Building& building, CountMap times,
                                          int current_level);

    /// A row without a tier covers untiered levels only.
    bool match(Key field, const Value& value) const override;
};

/// Which resource costs a bonus lowers.
class BuildingCostTarget final : public StaticRecord<BuildingCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "building_cost";

    static BonusParams GetParams(const Building& building, int level, std::string_view resource);
    static double ApplyBonuses(const SourceContext& source, double cost, const Building& building, int level,
                               std::string_view resource);
    static double ApplyDynamicBonuses(const SourceContext& source, double cost, const Building& building, int level,
                                      std::string_view resource_name, std::string_view target_name,
                                      const ExtraBonuses& extra_bonuses);
};

/// Which item costs a bonus lowers.
class BuildingItemCostTarget final : public StaticRecord<BuildingItemCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "building_item_cost";

    static double ApplyBonuses(const SourceContext& source, double amount, const Building& building, int level,
                               std::string_view item_uid);
};

} // namespace veldrane
