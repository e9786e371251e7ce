#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/buffs/Buff.h"

namespace veldrane {

/// What city buffs and empire buffs share. Their listeners are told when they run out.
class PlayerBuff : public SyncedData {
public:
    static constexpr int kStatusActive = 1;

    virtual int buff_id() const = 0;
    /// Null when the sheet lacks it.
    const Buff* definition() const { return Buff::Get(buff_id()); }
    int status() const { return integer("status"_k); }
    double getEndTime() const { return number("end_time"_k); }
    bool isPermanentBuff() const { return getEndTime() == Buff::kPermanentBuffExpireTime; }
    bool isActive() const { return status() == kStatusActive && getDuration() > 0; }
    /// The time left, at least 0.
    double getDuration() const;
    Value getField(Key key) const override;

protected:
    void predictExpiry();
};

} // namespace veldrane
