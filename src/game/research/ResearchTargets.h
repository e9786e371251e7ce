#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Research;
class SourceContext;

/// Which resource and currency costs of research a bonus lowers. Every result here is rounded up.
class ResearchCostTarget final : public StaticRecord<ResearchCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "research_cost";

    /// `category` is the research's category name as its row writes it; `type` its uid.
    static BonusParams GetParams(const Research& research, int level, std::optional<std::string_view> resource = {});
    static double ApplyBonuses(const SourceContext& source, double cost, const Research& research, int level,
                               std::string_view resource_name, const ExtraBonuses& extra_bonuses);
    /// The one path of both cost targets.
    static double ApplyDynamicBonuses(const SourceContext& source, double cost, const Research& research, int level,
                                      std::string_view resource_name, std::string_view target_name,
                                      const ExtraBonuses& extra_bonuses);
};

/// Which item costs of research a bonus lowers.
class ResearchItemCostTarget final : public StaticRecord<ResearchItemCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "research_item_cost";

    static double ApplyBonuses(const SourceContext& source, double count, const Research& research, int level,
                               std::string_view item_uid, const ExtraBonuses& extra_bonuses);
};

/// Which research times a bonus shortens.
class ResearchTimeTarget final : public StaticRecord<ResearchTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "research_time";

    static double ApplyBonuses(const SourceContext& source, double time, const Research& research, int level,
                               const ExtraBonuses& extra_bonuses);
};

} // namespace veldrane
