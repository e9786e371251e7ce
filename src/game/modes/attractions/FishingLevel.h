#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class FishingLevel final : public SyncedRecord<FishingLevel> {
public:
    static bool IsMaxed() {
        NOT_BUILT("FishingLevel::IsMaxed");
        return false;
    }
    /// Whether more experience would be wasted.
    static bool IsLocked() {
        NOT_BUILT("FishingLevel::IsLocked");
        return false;
    }
};

} // namespace veldrane
