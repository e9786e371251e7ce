/*
 * Derives a city's balances, hourly production, storage caps and upkeep from its resources,
 * buildings and troops. Income, cap and upkeep are kept in cachedBonuses under prefixed keys, so a
 * figure stays as first computed until its entry is removed. CityResource reads these three on its
 * ticks to predict balances. Most lookups go by a currency's internal name, while costs and
 * building definitions use its uid, so the two must not be mixed.
 */
#include "game/city/City.h"

#include "base/FunctionRef.h"
#include "framework/core/containers/Collections.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/CityResource.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/CurrencyTarget.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/targets/TroopCostTarget.h"

namespace veldrane {

namespace {

const Currency* cityCurrency(std::string_view name) {
    const IDisplayable* currency = Currency::GetByName(name);
    return currency ? currency->as<Currency>() : nullptr;
}

std::string upkeepKey(std::string_view name) {
    return "upkeep_base_" + std::string(name);
}

double cached(const City& city, const std::string& key, FunctionRef<double()> compute) {
    // The pointer is tested, not the number, so a stored 0 counts as known and isn't computed
    // again.
    if (const double* known = collections::lookup(city.cachedBonuses, key))
        return *known;
    // The right side of an assignment is evaluated first, so compute() may itself add entries to
    // cachedBonuses, as getUpkeep does, before this entry is looked up.
    return city.cachedBonuses[key] = compute();
}

double sumOverStanding(const City& city, FunctionRef<double(const SyncedBuilding&)> amountOf) {
    double total = 0;
    for (const auto& [slot, building] : city.buildings)
        total += building->isValid() ? amountOf(*building) : 0;
    return total;
}

/// By internal name.
CountMap totalUpkeep(const City& city) {
    CountMap totals;
    const auto add = [&](const Unit* unit, double count) {
        // A null unit gives an empty map, so the body, which dereferences the unit, never runs for
        // it.
        for (const auto& [uid, cost] : unit ? unit->upkeeps() : CountMap()) {
            if (const std::optional<std::string> name = Currency::GetInternalName(uid))
                totals[*name] += TroopCostTarget::ApplyUpkeepBonuses(city, cost, count, *unit, *name);
        }
    };
    // Troops in the city and troops in owned armies both cost upkeep, so both lists feed the same
    // totals.
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll())
        add(troops->unit(), troops->unit_count());
    for (const Ref<ArmyUnit>& troops : ArmyUnit::GetAllOwned())
        add(troops->unit(), troops->unit_count());
    return totals;
}

} // namespace

double City::getResource(std::string_view name) const {
    const Ref<CityResource> resource = collections::valueOr(resources, name);
    return resource ? resource->getAmount() : 0;
}

double City::getResourceByUID(std::string_view uid) const {
    const std::optional<std::string> name = Currency::GetInternalName(uid);
    return name ? getResource(*name) : 0;
}

CountMap City::getResources() const {
    CountMap balances;
    for (const Currency* currency : Currency::GetAll())
        balances[currency->getInternalName()] = getResource(currency->getInternalName());
    return balances;
}

// The result is what is lacking, by uid, so an engaged optional means the city can't pay. A need
// of 500 against a balance of 320 yields 180; an exact match yields no entry. A uid with no
// internal name has a balance of 0, so its whole need is missing.
std::optional<CountMap> City::hasNeededResources(const CountMap& needs) const {
    CountMap missing;
    for (const auto& [uid, need] : needs) {
        if (const double shortfall = need - getResourceByUID(uid); shortfall > 0)
            missing[uid] = shortfall;
    }
    return missing.empty() ? std::nullopt : std::optional(missing);
}

double City::getTotalRate(std::string_view name) const {
    const Currency* currency = cityCurrency(name);
    if (!currency)
        return 0;
    const auto generated = [&uid = currency->uid()](const SyncedBuilding& building) {
        const BuildingLevel& level = building.definition();
        // A building without a chosen product makes its level's default. It adds to the rate of
        // just the one currency it makes, even if gen_options lists others.
        const std::string made = building.gen_uid().empty() ? level.defaultGenUid() : building.gen_uid();
        return made == uid ? collections::valueOr(level.gen_options(), uid) : 0;
    };
    return getCityBonus(std::string(name) + "_base_gen") + sumOverStanding(*this, generated);
}

double City::getIncome(std::string_view name) const {
    return cached(*this, "income_" + std::string(name), [&] {
        const Currency* currency = cityCurrency(name);
        return currency ? CurrencyTarget::ApplyProductionBonuses(*this, getTotalRate(name), *currency) : 0;
    });
}

double City::getRssRegenCap(std::string_view name) const {
    return cached(*this, "rss_regen_cap_" + std::string(name), [&] {
        const Currency* currency = cityCurrency(name);
        if (!currency)
            return 0.0;
        // Unlike production, a cap doesn't depend on what the building is making now: its gen_caps
        // entry for the currency counts either way. The result is in whole units, which
        // CityResource multiplies by kAmountScale.
        const double base = sumOverStanding(*this, [currency](const SyncedBuilding& building) {
            return collections::valueOr(building.definition().gen_caps(), currency->uid());
        });
        return CurrencyTarget::ApplyCapacityBonuses(*this, base, *currency);
    });
}

double City::getUpkeep(std::string_view name) const {
    return cached(*this, upkeepKey(name), [&] {
        const Currency* asked = cityCurrency(name);
        if (!asked || !asked->isUpkeepCurrency())
            return 0.0;
        CountMap totals = totalUpkeep(*this);
        // One walk over the troops serves all upkeep currencies, so their entries are filled
        // together and the next getUpkeep for another of them finds its figure. Indexing totals
        // gives 0 for a currency that no unit costs, and that 0 is cached too.
        for (const Currency* currency : Currency::GetUpkeepCurrencies())
            cachedBonuses[upkeepKey(currency->getInternalName())] = totals[currency->getInternalName()];
        return collections::valueOr(totals, name);
    });
}

CountMap City::getUpkeeps() const {
    CountMap upkeeps;
    for (const Currency* currency : Currency::GetUpkeepCurrencies())
        upkeeps[currency->uid()] = getUpkeep(currency->getInternalName());
    return upkeeps;
}

bool City::IsCurrencyVisible(const IDisplayable& currency) {
    const Ref<City> city = current();
    // getAmount rounds down, so less than one whole unit doesn't make a currency visible. Without
    // a current city the display requirements alone decide.
    return (city && city->getResource(currency.getInternalName()) > 0) || currency.meetsDisplayRequirements();
}

int City::GetCurrencyVisibleCount() {
    return collections::count_if(Currency::GetAll(), [](const Currency* each) { return IsCurrencyVisible(*each); });
}

} // namespace veldrane
