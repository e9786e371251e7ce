/*
 * Derives the time left, the computed fields and the expiry prediction for player buffs.
 */
#include "game/city/buffs/PlayerBuff.h"

#include "platform/app/ServerTime.h"

namespace veldrane {

double PlayerBuff::getDuration() const {
    return std::max(0.0, getEndTime() - serverTime());
}

Value PlayerBuff::getField(Key key) const {
    if (key == "buff_id"_k)
        return buff_id();
    if (key == "definition"_k)
        return definition();
    return SyncedData::getField(key);
}

void PlayerBuff::predictExpiry() {
    // A permanent buff's end time is a marker, not a moment to wait for.
    if (getDuration() > 0 && !isPermanentBuff())
        _predict(getEndTime(), true);
    else
        _unpredict();
}

} // namespace veldrane
