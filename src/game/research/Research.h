#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class SourceContext;

/// A technology that is researched level by level.
class Research final : public StaticRecord<Research> {
public:
    static constexpr int kRESEARCH_REGULAR = 0;
    static constexpr int kRESEARCH_ABILITY_TRAINING = 1;
    static constexpr std::string_view kScopeAlliance = "alliance";
    static constexpr std::string_view kScopeHero = "hero";

    static void LinkToResearchPage(const SourceContext& source, std::string_view categoryUid);

    std::string getName() const override { return text("display_name"_k); }
    int type() const { return integer("type"_k); }
    std::string scope() const { return text("scope"_k); }
    int getMaxLevel() const { return levelCount(); }
    CountMap getBenefits(int level) const { return levelData(level).counts("benefit"_k); }
    CountMap getRequirements(int level) const { return levelData(level).counts("requirements"_k); }

    RequirementAnswer meetsRequirement(double requirement) const override;
    std::string getRequirementDesc(const RequirementAnswer& answer) const;
    /// After bonuses.
    CountMap getResearchCosts(const SourceContext& source, int level) const;
    CountMap getItemCosts(const SourceContext& source, int level) const;
    CountMap getCurrencyCosts(const SourceContext& source, int level) const;
};

} // namespace veldrane
