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

} // namespace veldrane
