#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/buffs/Buff.h"

namespace veldrane {

/// A buff on a city of the computer's, keyed by province id, city id and buff id.
class PVECityBuff final : public SyncedRecord<PVECityBuff> {
public:
    static constexpr int kStatusActive = 1;
    static constexpr double kPermanentBuffExpireTime = Buff::kPermanentBuffExpireTime;

    static std::vector<Ref<PVECityBuff>> GetActive(int provinceId, int pveCityId);

    int province_id() const { return keyInteger(0); }
    int pvecity_id() const { return keyInteger(1); }
    int buff_id() const { return keyInteger(2); }
    double end_time() const { return number("end_time"_k); }
    /// Whatever its end time.
    bool isActive() const { return integer("status"_k) == kStatusActive; }
    bool isHidden() const;
    bool isPermanent() const { return end_time() == kPermanentBuffExpireTime; }
    /// Negative once it has ended.
    double getDuration() const;
};

} // namespace veldrane
