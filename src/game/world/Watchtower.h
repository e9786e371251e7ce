#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

/// Warnings of incoming marches.
namespace veldrane::Watchtower {

/// The most pressing march against that city; empty when there is none.
inline Ref<SyncedData> PriorityMarchForCity(int /*cityId*/) {
    NOT_BUILT("Watchtower::PriorityMarchForCity");
    return {};
}

} // namespace veldrane::Watchtower
