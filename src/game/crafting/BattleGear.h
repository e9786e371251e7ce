#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Gear that battles award; its tier is a record of its own.
class BattleGear final : public StaticRecord<BattleGear> {
public:
    /// The uid of the record that holds the gear's `tier`.
    std::string getTierUid() const { return text("tier_uid"_k); }
};

} // namespace veldrane
