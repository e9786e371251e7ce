#pragma once

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// One research tree.
class ResearchCategory final : public StaticRecord<ResearchCategory> {
public:
    /// Whether that is its only location. False for null.
    static bool isLocationSpecific(const ResearchCategory* category, std::string_view location) {
        return category && category->texts("locations"_k) == std::vector{std::string(location)};
    }

    bool hasLayoutInfo() const {
        return (nonEmptyText("scene_file"_k) || nonEmptyText("page_ref"_k)) &&
               GameFeatureProvince::isActive(text("layout_enable"_k));
    }
};

} // namespace veldrane
