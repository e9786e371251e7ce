#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// What the player has across all cities.
class Empire final : public SyncedRecord<Empire> {
public:
    bool hasPresetType() const { return !text("preset_type"_k).empty(); }

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
