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
};

} // namespace veldrane
