#include "game/items/currency/CurrencyRequirementChecks.h"

#include "game/items/currency/Currency.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::CurrencyRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkCurrency(const Query& query) {
    const IDisplayable* currency = definitionOf<IDisplayable>(query);
    return atLeast(currency ? currency->getCount() : 0, query, currency && currency->purchasable());
}

Verdict checkRechargableCurrency(const Query& query) {
    return {ownedAmount(keyOf(query)) >= query.required};
}

} // namespace

void Register() {
    RequirementCheckers::ForClass(CheckType::City, "Currency", checkCurrency);
    RequirementCheckers::ForClass(CheckType::City, "LegacyCurrency", checkCurrency);
    RequirementCheckers::ForClass(CheckType::City, "RechargableCurrency", checkRechargableCurrency);
}

} // namespace veldrane::CurrencyRequirementChecks
