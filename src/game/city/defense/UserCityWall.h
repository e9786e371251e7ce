#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's wall. `UserCityWall::current()` is empty for a player who has none.
class UserCityWall final : public SyncedRecord<UserCityWall> {
public:
    double fire_end_ts() const { return number("fire_end_ts"_k); }
    bool isOnFire() const;
    double max_health() const { return number("max_health"_k); }
    /// The health now: what the server last counted, less what the fire has burnt since.
    double currentHealth() const;
    /// When the first fire of a reset window was put out, and how many have been in that window.
    double first_extinguish_ts() const { return number("first_extinguish_ts"_k); }
    int extinguish_count() const { return integer("extinguish_count"_k); }

private:
    void init() override { setCurrent(this); }
    bool _update(const Delta& what) override;
};

namespace WallUtils {
/// The most traps that may be queued for salvage at once: as many as the wall holds.
double GetTrapSalvageCapacity();
} // namespace WallUtils

} // namespace veldrane
