#pragma once

#include "base/Value.h"

namespace veldrane {

class City;
class Currency;
class FavorItem;
class IDisplayable;

/// How bonuses change the production, storage and item awards of currencies.
namespace CurrencyTarget {

constexpr const char* CAPACITY_TARGET = "currency_capacity";
constexpr const char* PRODUCTION_TARGET = "currency_production";
constexpr const char* GATHERING_TARGET = "currency_gathering";
constexpr const char* ITEM_AWARD_TARGET = "currency_item_award";

Value GetParams(const IDisplayable& currency);

/// What a resource item gives after bonuses; the plain value of any other item.
double GetAdjustedValueFromItem(const FavorItem& item);
double ApplyProductionBonuses(const City& city, double base_value, const Currency& currency);
double ApplyCapacityBonuses(const City& city, double base_value, const Currency& currency);

} // namespace CurrencyTarget

} // namespace veldrane
