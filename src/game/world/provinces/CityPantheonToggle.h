#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A blessing of the pantheon that the city can switch on.
class CityPantheonToggle final : public SyncedRecord<CityPantheonToggle> {
public:
    static bool HasActiveToggle() {
        NOT_BUILT("CityPantheonToggle::HasActiveToggle");
        return false;
    }
};

} // namespace veldrane
