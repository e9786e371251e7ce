#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

namespace veldrane {

class BattleGear final : public StaticRecord<BattleGear> {
public:
    /// The record that holds the gear's `tier`.
    std::string getTierUid() const {
        NOT_BUILT("BattleGear::getTierUid");
        return {};
    }
};

} // namespace veldrane
