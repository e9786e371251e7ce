#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// One of the player's beasts, keyed by city id and beast id.
class SyncedBeastUnit final : public SyncedRecord<SyncedBeastUnit> {
public:
    double getPower() const { return number("power"_k); }
};

} // namespace veldrane
