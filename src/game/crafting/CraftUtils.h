#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

namespace veldrane::CraftUtils {

/// Empty for no record, and for a gem that is no augment.
inline std::string qualityBackgroundForResource(const StaticData* /*resource*/) {
    NOT_BUILT("qualityBackgroundForResource");
    return {};
}

inline std::string GetCraftBackground(const StaticData& /*record*/) {
    NOT_BUILT("CraftUtils::GetCraftBackground");
    return {};
}

} // namespace veldrane::CraftUtils
