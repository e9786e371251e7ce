#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// One of the player's missiles.
class EmpireMissile final : public SyncedRecord<EmpireMissile> {
public:
    static constexpr int STATE_PREPARING = 0;
    static constexpr int STATE_READY = 1;
    static constexpr int STATE_READY_TO_PREPARE = 4;
    static constexpr int STATE_COOLDOWN = 5;

    /// A player without a missile is either on cooldown or ready to prepare one.
    static bool HasAnyMissileByState(int /*state*/) {
        NOT_BUILT("EmpireMissile::HasAnyMissileByState");
        return false;
    }
};

} // namespace veldrane
