#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

/// The chests that spending unlocks.
namespace veldrane::SpenderChestData {

/// The callback runs when the chests have arrived or been renewed.
inline std::vector<Value> GetChests(std::function<void()> /*callback*/) {
    NOT_BUILT("SpenderChestData::GetChests");
    return {};
}

inline void UseSpenderChest(const Value& /*row*/, std::function<void()> /*onSuccess*/) {
    NOT_BUILT("SpenderChestData::UseSpenderChest");
}

} // namespace veldrane::SpenderChestData
