#pragma once

#include "base/NotBuilt.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

/// One research tree.
class ResearchCategory final : public StaticRecord<ResearchCategory> {
public:
    /// Whether that is its only location. False for null.
    static bool isLocationSpecific(const ResearchCategory* category, std::string_view location) {
        return category && category->texts("locations"_k) == std::vector{std::string(location)};
    }

    /// Nothing when a research of the tree is already unlocked; else the result of the tree's requirements.
    std::optional<RequirementResult> checkRequirements() const {
        NOT_BUILT("ResearchCategory::checkRequirements");
        return std::nullopt;
    }
    /// The server time after which new players must meet the requirements; 0 for none.
    double time() const { return number("time"_k); }

    bool hasLayoutInfo() const {
        return (nonEmptyText("scene_file"_k) || nonEmptyText("page_ref"_k)) &&
               GameFeatureProvince::isActive(text("layout_enable"_k));
    }
};

} // namespace veldrane
