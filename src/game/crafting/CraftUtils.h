#pragma once

#include "base/NotBuilt.h"
#include "game/crafting/CraftDefinitions.h"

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

inline bool IsEquipmentUid(std::string_view uid) {
    return CraftRecipe::GetByUID(uid) || CraftCore::GetByUID(uid);
}

} // namespace veldrane::CraftUtils
