#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

namespace veldrane {

class SourceContext;

/// A chain of researches whose levels count as one.
class LinearResearch final : public StaticRecord<LinearResearch> {
public:
    struct ActiveResearchInfo {
        int current_total_level = 0;
    };

    static const LinearResearch* GetByUID(std::string_view /*uid*/) {
        NOT_BUILT("LinearResearch::GetByUID");
        return nullptr;
    }

    std::optional<ActiveResearchInfo> getActiveResearchInfo(const SourceContext&) const {
        NOT_BUILT("LinearResearch::getActiveResearchInfo");
        return {};
    }
    int getTotalMaxLevel() const {
        NOT_BUILT("LinearResearch::getTotalMaxLevel");
        return 0;
    }
};

/// A bundle that grants levels of linear researches.
class LinearResearchBundle {
public:
    static constexpr std::string_view OPERATION_ADD = "ADD";
    static constexpr std::string_view OPERATION_SET = "SET";

    struct LevelData : Fields {
        std::string linear_research_uid() const { return text("linear_research_uid"_k); }
        std::string operation() const { return text("operation"_k); }
        int level() const { return integer("level"_k); }
    };

    /// Only for contents that are one such bundle with one entry.
    static std::optional<LevelData> GetSingleLinearResearchData(const CountMap& /*contents*/) {
        NOT_BUILT("LinearResearchBundle::GetSingleLinearResearchData");
        return {};
    }
};

} // namespace veldrane
