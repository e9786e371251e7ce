/*
 * Turns resources and item tiers into the parameters that bonus calculations match on, with a
 * default where a lookup finds nothing.
 */
#include "game/items/UlvNamedBonusUtils.h"

#include "base/Log.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/currency/Currency.h"

namespace veldrane::UlvNamedBonusUtils {

void AddResourceParam(BonusParams& params, std::string_view resource) {
    const IDisplayable* currency = Currency::GetByUID(resource);
    if (!currency)
        currency = Currency::GetByName(resource);
    // A resource that is no currency is passed through under its own name with tier 0, so bonuses
    // can still be matched against it.
    params.set("resource", currency ? Value(currency->getInternalName()) : Value(resource));
    params.set("currency_tier", currency ? Value(currency->tier()) : Value(0));
}

int SpeedupTierOf(std::optional<std::string_view> tierUid) {
    const ItemTierData* tier = tierUid ? ItemTierData::GetByUID(*tierUid) : nullptr;
    return tier ? tier->tier() : 1;
}

void WarnOfMissingSpeedupTier() {
    log::warning("Trying to add speedup tier when object does not have getMaxSpeedupTier defined");
}

} // namespace veldrane::UlvNamedBonusUtils
