/*
 * Applies a city's bonuses to currency production, capacity and item awards. Each path describes
 * the currency through GetParams and passes a target name to NamedBonus; production and capacity
 * then add hero bonuses whose names are built from the currency's name, group or tier.
 */
#include "game/items/currency/CurrencyTarget.h"

#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

// Stores the bonus on the city under its name, 0 included. Nothing here drops an entry, so a
// changed hero bonus stays unseen until the city's cache is cleared.
double cachedHeroBonus(const City& city, const std::string& name) {
    if (const auto cached = city.cachedBonuses.find(name); cached != city.cachedBonuses.end())
        return cached->second;
    return city.cachedBonuses[name] = city.getHeroBonus(name);
}

} // namespace

BonusParams CurrencyTarget::GetParams(const IDisplayable& currency) {
    return {{"currency_name", currency.getInternalName()}, {"currency_tier", currency.tier()}};
}

double CurrencyTarget::GetAdjustedValueFromItem(const FavorItem& item) {
    const IDisplayable* currency = Currency::GetByFavorItemType(item.type());
    const Ref<City> city = City::current();
    // Legacy currencies skip the award bonuses, as do items that match no currency.
    if (!city || !currency || LegacyCurrency::GetByUID(currency->uid()))
        return item.value();
    return NamedBonus::ApplyDynamicBonuses(*city, item.value(), ITEM_AWARD_TARGET, GetParams(*currency));
}

double CurrencyTarget::ApplyProductionBonuses(const City& city, double base_value, const Currency& currency) {
    const ExtraBonuses extras = {{currency.getGenBonusName(), NamedBonusFormula::kPercentage},
                                 {currency.getGroupGenBonusName(), NamedBonusFormula::kPercentage}};
    // The tier bonus multiplies the result of the others: if they raise 100 to 120, a tier bonus
    // of 0.5 gives 180.
    return NamedBonus::ApplyDynamicBonuses(city, base_value, PRODUCTION_TARGET, GetParams(currency), extras) *
           (1 + city.getHeroBonus(currency.getTierGenBonusName()));
}

double CurrencyTarget::ApplyCapacityBonuses(const City& city, double base_value, const Currency& currency) {
    const std::string name = currency.getInternalName();
    const ExtraBonuses extras = {{"resource_production_capacity_percent_" + name, NamedBonusFormula::kPercentage}};
    // The flat bonus is added after the percentages, so they do not enlarge it, but the tier
    // factor does: 100 raised to 110, plus 20, times 1.5 is 195.
    const double capacity =
        NamedBonus::ApplyDynamicBonuses(city, base_value, CAPACITY_TARGET, GetParams(currency), extras) +
        city.getHeroBonus("resource_production_capacity_" + name);
    // Tests whether a tier is present, not whether it is above 0.
    return currency.tier() ? capacity * (1 + cachedHeroBonus(city, currency.getTierGenCapacityBonusName())) : capacity;
}

} // namespace veldrane
