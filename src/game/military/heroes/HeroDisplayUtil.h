#pragma once

#include "base/NotBuilt.h"
#include "framework/data/Fields.h"

namespace veldrane::HeroDisplayUtil {

/// The art of a hero at that level, such as `profile_image`. It does not exist() for a hero without any.
inline Fields GetHeroAssetData(int /*heroId*/, int /*level*/) {
    NOT_BUILT("HeroDisplayUtil::GetHeroAssetData");
    return {};
}

} // namespace veldrane::HeroDisplayUtil
