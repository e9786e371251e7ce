#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class City;
class Currency;
class FavorItem;
class IDisplayable;

/// How bonuses change the production, storage and item awards of currencies.
class CurrencyTarget final : public StaticRecord<CurrencyTarget, NamedBonusTarget> {
public:
    static constexpr const char* CAPACITY_TARGET = "currency_capacity";
    static constexpr const char* PRODUCTION_TARGET = "currency_production";
    static constexpr const char* GATHERING_TARGET = "currency_gathering";
    static constexpr const char* ITEM_AWARD_TARGET = "currency_item_award";

    static BonusParams GetParams(const IDisplayable& currency);

    /// What a resource item gives after bonuses; the plain value of any other item.
    static double GetAdjustedValueFromItem(const FavorItem& item);
    static double ApplyProductionBonuses(const City& city, double base_value, const Currency& currency);
    static double ApplyCapacityBonuses(const City& city, double base_value, const Currency& currency);
};

} // namespace veldrane
