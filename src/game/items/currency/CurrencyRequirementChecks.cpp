/*
 * Supplies the requirement checks for currencies. City resources and legacy currencies share one
 * check built on the definition's own count, while rechargeable ones go through ownedAmount;
 * Register also hands over `owned`, which finds an amount from a uid.
 */
#include "game/items/currency/CurrencyRequirementChecks.h"

#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/RechargableCurrency.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::CurrencyRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkCurrency(const Query& query) {
    const IDisplayable* currency = definitionOf<IDisplayable>(query);
    // An unknown currency counts as 0 and as not purchasable.
    return atLeast(currency ? currency->getCount() : 0, query, currency && currency->purchasable());
}

Verdict checkRechargableCurrency(const Query& query) {
    return {ownedAmount(keyOf(query)) >= query.required};
}

double owned(std::string_view uid) {
    if (const RechargableCurrency* currency = RechargableCurrency::GetByUID(uid)) {
        const Ref<UserRechargableCurrency> owned = UserRechargableCurrency::Get(currency->id());
        // No record for the user counts as a full charge: with a maximum of 10, the player owns 10
        // and not 0.
        return owned ? owned->getCount() : currency->maxRegenCount();
    }
    const Ref<City> city = City::current();
    return city ? city->getResourceByUID(uid) : 0;
}

} // namespace

void Register() {
    RequirementCheckers::ForOwnedAmount(owned);
    RequirementCheckers::ForClass(CheckType::City, "Currency", checkCurrency);
    RequirementCheckers::ForClass(CheckType::City, "LegacyCurrency", checkCurrency);
    RequirementCheckers::ForClass(CheckType::City, "RechargableCurrency", checkRechargableCurrency);
}

} // namespace veldrane::CurrencyRequirementChecks
