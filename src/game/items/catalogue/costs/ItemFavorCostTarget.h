#pragma once

#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class FavorItem;

/// Says which items' premium prices a bonus changes.
class ItemFavorCostTarget final : public StaticRecord<ItemFavorCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "item_favor_cost";

    static BonusParams GetParams(const FavorItem& item, std::string_view currencyUid);
    /// A whole number, and at least 1. Without a source no bonus applies.
    static double ApplyDynamicBonuses(const BonusSource* source, double cost, const FavorItem& item,
                                      std::string_view currencyUid);

    /// A row is for exactly one tier: one without a tier is for the untiered items only.
    bool match(Key name, const Value& value) const override;
};

} // namespace veldrane
