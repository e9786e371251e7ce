#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class FishingLocationDef;

/// The player's access to one fishing location.
class FishingLocationState final : public SyncedRecord<FishingLocationState> {
public:
    /// The first part of the key.
    int location_id() const { return keyInteger(0); }
    /// Server seconds of the last unlock; 0 when never unlocked.
    double unlock_timestamp() const { return number("unlock_timestamp"_k); }
    /// Seconds of access of that unlock; 0 for good.
    double duration() const { return number("duration"_k); }
    const FishingLocationDef* definition() const;

    /// The default free location always is; any other while its last unlock lasts.
    bool isLocationAvailable() const;
    /// Seconds until the access ends, never below 0.
    double getRemainingTime() const;
};

} // namespace veldrane
