#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The pause between two disenchantments, keyed by city id. The newest row is the current one.
class CityDisenchantCooldown final : public SyncedRecord<CityDisenchantCooldown> {
public:
    static bool isOnCooldown() { return getCooldownDuration() > 0; }
    static double getCooldownDuration();

    int city_id() const { return keyInteger(0); }
    double cooldown_end_ts() const { return number("cooldown_end_ts"_k); }

private:
    void init() override { setCurrent(this); }
    void _delete() override;
};

} // namespace veldrane
