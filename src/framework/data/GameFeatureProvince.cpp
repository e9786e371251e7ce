/*
 * Answers gate questions for a province by turning its id into a cohort uid and asking
 * GameFeatureCohort, with the home province as the default.
 */
#include "framework/data/GameFeatureProvince.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"

namespace veldrane::GameFeatureProvince {

bool isActive(Key feature, std::optional<int> provinceId) {
    // Naming the home province gives the same answer as naming none: both ask for the default
    // cohort.
    if (provinceId && *provinceId != GetDefaultProvinceId())
        return GameFeatureCohort::isActive(feature, _getCohortUid(*provinceId));
    return GameFeatureCohort::isActive(feature);
}

int GetDefaultProvinceId() {
    const std::optional<int> home = HomeProvinceHook::GetInstance().getHomeProvinceId();
    if (!home)
        log::error("No current empire!");
    return home.value_or(0);
}

std::string _getCohortUid(int provinceId) {
    return SyncedData::MakeKey(kProvinceCohortType, provinceId);
}

} // namespace veldrane::GameFeatureProvince
