/*
 * Works out an item's price in a premium currency by applying the bonuses that fit the item's type
 * and tier and that currency.
 */
#include "game/items/catalogue/costs/ItemFavorCostTarget.h"

#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

BonusParams ItemFavorCostTarget::GetParams(const FavorItem& item, std::string_view currencyUid) {
    return {{"fav_item_type", item.type()}, {"fav_item_tier", item.itemTier()}, {"premium_currency_uid", currencyUid}};
}

double ItemFavorCostTarget::ApplyDynamicBonuses(const BonusSource* source, double cost, const FavorItem& item,
                                                std::string_view currencyUid) {
    if (source)
        cost = NamedBonus::ApplyDynamicBonuses(*source, cost, kTarget, GetParams(item, currencyUid));
    // Rounding comes after the bonuses, so 7.2 becomes 8, and both 0.3 and 0 become 1.
    return std::max(RoundUp(cost), 1.0);
}

bool ItemFavorCostTarget::match(Key name, const Value& value) const {
    return name == "fav_item_tier"_k ? text(name) == value.text() : Match(*this, name, value);
}

} // namespace veldrane
