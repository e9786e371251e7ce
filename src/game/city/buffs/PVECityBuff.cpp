/*
 * Selects the buffs on one computer-held city and tells which are hidden and how long they last.
 * Selection goes by status alone, so an active row past its end time is still returned.
 */
#include "game/city/buffs/PVECityBuff.h"

#include "framework/core/containers/Collections.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

std::vector<Ref<PVECityBuff>> PVECityBuff::GetActive(int provinceId, int pveCityId) {
    return collections::filter_values(GetAll(), [=](const Ref<PVECityBuff>& buff) {
        return buff->province_id() == provinceId && buff->pvecity_id() == pveCityId && buff->isActive();
    });
}

bool PVECityBuff::isHidden() const {
    const Buff* definition = Buff::Get(buff_id());
    // A buff without a definition counts as hidden.
    return !definition || definition->hide();
}

double PVECityBuff::getDuration() const {
    return end_time() - serverTime();
}

} // namespace veldrane
