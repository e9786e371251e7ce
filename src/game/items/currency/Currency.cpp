/*
 * Finds currencies by uid, name, item type or group, puts them in order, and reads or watches
 * their amounts in the current city. Single look-ups try the Currency sheet and then
 * LegacyCurrency, which is why they return the shared IDisplayable type; the group, sort and tier
 * queries stay within Currency. The name index and the upkeep groups are kept in one cache struct
 * held by Runtime, while the other queries walk the sheet on every call. Amounts depend on
 * City::current(), which can be null.
 */
#include "game/items/currency/Currency.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticDataIndexCache.h"
#include "game/city/City.h"
#include "game/city/CityResource.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

namespace {

struct CurrencyCaches {
    // The index is filled by assignment, so if two rows share an internal name, the one visited
    // last wins.
    StaticDataIndexCache<Currency, std::string> byName{
        [](auto& index, const Currency& currency) { index[currency.getInternalName()] = &currency; }};
    // Unset means not read yet, which differs from a list that was read and is empty.
    std::optional<std::vector<std::string>> upkeepGroups;
};

// The caller passes the type already in lower case; only the sheet's side is lowered here. The
// first match in sheet order wins.
template <class Sheet> const IDisplayable* findByFavorType(const std::string& lowerCaseType) {
    for (const Sheet* currency : Sheet::GetAll()) {
        if (strings::lower(currency->getFavorType()) == lowerCaseType)
            return currency;
    }
    return nullptr;
}

// A currency without a tier counts as tier 0, so it sorts before tier 1.
int tierOf(const IDisplayable* currency) {
    return currency->tier().value_or(0);
}

} // namespace

const IDisplayable* Currency::GetByUID(std::string_view uid) {
    // The qualifier matters: a bare GetByUID would find this very function and recurse without
    // end.
    if (const Currency* currency = StaticRecord::GetByUID(uid))
        return currency;
    return LegacyCurrency::GetByUID(uid);
}

const IDisplayable* Currency::GetByName(std::string_view internal_name) {
    if (const Currency* currency = Runtime::get<CurrencyCaches>().byName.get(internal_name))
        return currency;
    return LegacyCurrency::GetByName(internal_name);
}

const IDisplayable* Currency::GetByFavorItemType(std::string_view favor_type) {
    // Without this, an empty type would match the first row whose own type is empty.
    if (favor_type.empty())
        return nullptr;
    const std::string type = strings::lower(favor_type);
    const IDisplayable* currency = findByFavorType<Currency>(type);
    return currency ? currency : findByFavorType<LegacyCurrency>(type);
}

std::optional<std::string> Currency::GetInternalName(std::string_view uid) {
    const IDisplayable* currency = GetByUID(uid);
    return currency ? std::optional(currency->getInternalName()) : std::nullopt;
}

std::optional<std::string> Currency::GetUIDFromName(std::string_view internal_name) {
    if (const IDisplayable* currency = GetByName(internal_name))
        return currency->uid();
    log::error("Cannot find currency with name %s", internal_name);
    return std::nullopt;
}

std::vector<const Currency*> Currency::GetByGroup(std::string_view group) {
    std::vector<const Currency*> currencies = GetAll();
    // GetAll was copied into a local vector, so erasing leaves the sheet's list alone and keeps
    // its order.
    std::erase_if(currencies, [&](const Currency* currency) { return currency->group() != group; });
    return currencies;
}

const std::vector<std::string>& Currency::GetUpkeepGroupNames() {
    // Bound by reference, so that the split below is stored in the cache and done once. The
    // function returns a reference into that same cache.
    auto& groups = Runtime::get<CurrencyCaches>().upkeepGroups;
    if (!groups)
        groups = strings::split(SheetConstants::Get("RESOURCE", "UPKEEP_GROUP", "farm_resources"), ",");
    return *groups;
}

// Follows the order of the group names; a group named twice would contribute its currencies twice.
std::vector<const Currency*> Currency::GetUpkeepCurrencies() {
    std::vector<const Currency*> currencies;
    for (const std::string& group : GetUpkeepGroupNames())
        std::ranges::copy(GetByGroup(group), std::back_inserter(currencies));
    return currencies;
}

std::vector<const Currency*> Currency::GetSortedList() {
    std::vector<const Currency*> currencies = GetAll();
    // The sort is stable, so currencies equal in group order and tier keep their sheet order.
    stableSort(currencies, DefaultSortFunc);
    return currencies;
}

int Currency::MaxTier() {
    int highest = 0;
    for (const Currency* currency : GetAll())
        highest = std::max(highest, tierOf(currency));
    return highest;
}

// Pairs compare their first part and then the second: group order 1 with tier 3 comes before group
// order 2 with tier 1. SortInTierFirst puts the same two the other way round.
bool Currency::SortInGroupFirst(const IDisplayable* a, const IDisplayable* b) {
    return std::pair(a->group_order_id(), tierOf(a)) < std::pair(b->group_order_id(), tierOf(b));
}

bool Currency::SortInTierFirst(const IDisplayable* a, const IDisplayable* b) {
    return std::pair(tierOf(a), a->group_order_id()) < std::pair(tierOf(b), b->group_order_id());
}

// Only the tiers trade sides, which makes tiers descend while group order still ascends. Swapping
// whole pairs would reverse the groups as well.
bool Currency::SortInTierDescFirst(const IDisplayable* a, const IDisplayable* b) {
    return std::pair(tierOf(b), a->group_order_id()) < std::pair(tierOf(a), b->group_order_id());
}

CountMap& Currency::AccumulateCosts(const CountMap& costs, double count, CountMap& totals) {
    // With a cost of 2, a count of 3 and a running total of 5, the new total is 11.
    return Counts::accumulate(totals, Counts::multiplied(costs, count));
}

CountMap Currency::AccumulateCosts(const CountMap& costs, double count) {
    return Counts::multiplied(costs, count);
}

double Currency::getCount() const {
    const Ref<City> city = City::current();
    // Having no current city gives 0, just like an empty store, so callers cannot tell the two
    // apart.
    return city ? city->getResourceByUID(uid()) : 0;
}

// The base is the tier 1 member of the group. A group without one gives null, and getGroupName
// then gives nothing.
const Currency* Currency::getGroupBase() const {
    if (tier() == 1)
        return this;
    for (const Currency* currency : GetByGroup(group())) {
        if (currency->tier() == 1)
            return currency;
    }
    return nullptr;
}

std::optional<std::string> Currency::getGroupName() const {
    const Currency* base = getGroupBase();
    return base ? std::optional(base->name()) : std::nullopt;
}

bool Currency::isUpkeepCurrency() const {
    return std::ranges::count(GetUpkeepGroupNames(), group()) > 0;
}

bool Currency::isTradable() const {
    return Requirements::checkRequirements(counts("trade_reqs"_k)).passed();
}

std::string Currency::getGenBonusName() const {
    return getInternalName() + "_gen";
}

std::string Currency::getGroupGenBonusName() const {
    return group() + "_gen";
}

// Tier 2 gives "t2_rss_production_2x"; a currency without a tier gives "t0_rss_production_2x".
std::string Currency::getTierGenBonusName() const {
    return formatText("t%s_rss_production_2x", tierOf(this));
}

std::string Currency::getTierGenCapacityBonusName() const {
    return formatText("t%s_rss_capacity_2x", tierOf(this));
}

Connection Currency::registerListener(Listener<SyncedData&> listener) const {
    return CityResource::_addListener(
        [currencyId = id(), call = std::move(listener.call)](const CityResource::Notice& notice) {
            // The city is looked up at each notice, so after a change of city the same listener
            // follows the new one. Notices without a record, or about another city or resource,
            // are dropped.
            const Ref<City> city = City::current();
            if (notice.record && city && notice.record->city_id() == city->id() && notice.record->id() == currencyId)
                call(*notice.record);
        });
}

} // namespace veldrane
