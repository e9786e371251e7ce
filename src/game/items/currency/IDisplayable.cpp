/*
 * Answers whether a currency row may be shown and what its units cost in premium currencies,
 * leaving the summing to Currency.
 */
#include "game/items/currency/IDisplayable.h"

#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

bool IDisplayable::meetsDisplayRequirements() const {
    const CountMap requirements = counts("display_reqs"_k);
    return requirements.empty() || Requirements::fastCheckRequirements(requirements);
}

CountMap IDisplayable::getFavorRates() const {
    CountMap rates = counts("favor_rates"_k);
    // Rows without a rate table are priced in FAVOR alone: a `favor_value` of 5 gives {cur_favor:
    // 5}.
    if (rates.empty())
        rates[LegacyCurrency::FAVOR] = number("favor_value"_k);
    return rates;
}

CountMap& IDisplayable::addFavorRates(double count, CountMap& totals) const {
    return Currency::AccumulateCosts(getFavorRates(), count, totals);
}

CountMap IDisplayable::addFavorRates(double count) const {
    return Currency::AccumulateCosts(getFavorRates(), count);
}

} // namespace veldrane
