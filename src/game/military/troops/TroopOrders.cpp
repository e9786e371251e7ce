#include "game/military/troops/TroopOrders.h"

#include "base/Strings.h"
#include "game/military/troops/Unit.h"

namespace veldrane {

Ref<ConvertingOrder> ConvertingOrder::GetConvertInProgress(int cityId, int location, int slotId) {
    const Ref<ConvertingOrder> order = Get(cityId, location, slotId);
    return order && order->isInProgress() ? order : nullptr;
}

std::string ConvertingOrder::FormattedTierBonusName(const Unit& from, const Unit& to) {
    return "troop_convert_t" + std::to_string(from.tier()) + "_t" + std::to_string(to.tier());
}

std::string ConvertingOrder::FormattedSubtypeBonusName(const Unit& from, const Unit& to) {
    return strings::lower("troop_convert_" + from.sub_type() + "_" + to.sub_type());
}

} // namespace veldrane
