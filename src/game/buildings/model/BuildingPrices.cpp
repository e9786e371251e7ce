#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingTargets.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/currency/Currency.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

namespace {

constexpr int kEveryTier = -1;

CountMap priceOfMissingResources(const CountMap& costs) {
    CountMap price;
    const Ref<City> city = City::current();
    for (const auto& [uid, cost] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        const double missing = cost - (city ? city->getResourceByUID(uid) : 0);
        if (currency && missing > 0)
            Counts::accumulate(price, ItemCosts::GetFavorCostsForValue(currency->getFavorType(), missing).costs);
    }
    return price;
}

CountMap priceOfMissingItems(const CountMap& counts) {
    CountMap price;
    for (const auto& [uid, count] : counts) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        const double missing = count - EmpireInventory::CountItem(uid);
        if (item && missing > 0)
            Counts::accumulate(price, item->getFavorCostsWithBonus(missing));
    }
    return price;
}

} // namespace

std::vector<const IDisplayable*> Building::GetSortedCostCurrencies(const BuildingCosts& costs) {
    std::vector<const IDisplayable*> currencies;
    for (const auto& [uid, amount] : costs.resource) {
        if (const IDisplayable* currency = Currency::GetByUID(uid))
            currencies.push_back(currency);
    }
    stableSort(currencies, Currency::DefaultSortFunc);
    return currencies;
}

std::vector<std::string> Building::GetSortedCostCurrencyUids(const BuildingCosts& costs) {
    std::vector<std::string> uids;
    for (const IDisplayable* currency : GetSortedCostCurrencies(costs))
        uids.push_back(currency->uid());
    return uids;
}

double Building::GetFreeBuildTime() {
    return SheetConstants::GetNumber("BUILDING", "FREE_BUILD_TIME", 300);
}

CountMap Building::GetTimeFavorCosts(const SourceContext& source, const BuildingBase& building_type, int next_level) {
    const double time = building_type.getReducedBuildTime(source, next_level);
    const Ref<City> city = City::current();
    if (time <= GetFreeBuildTime() + (city ? city->getHeroBonus(kFreeTimeBonus) : 0))
        return {{"cur_favor", 1}};
    return ItemCosts::GetSpeedupFavorCosts(time, building_type.speedupTiers(next_level)).costs;
}

CountMap Building::GetUpgradeBuildNowFavorCosts(const SourceContext& source, std::string_view uid, int next_level) {
    const BuildingBase* kind = FetchKind(uid);
    if (!kind) {
        log::critical("UID lookup failed: %s", uid);
        return {};
    }
    const RequirementResult check = kind->checkRequirements(source, next_level);
    return Counts::accumulated(priceOfMissingResources(check.required(RequirementKind::kResources)),
                               GetTimeFavorCosts(source, *kind, next_level),
                               priceOfMissingItems(check.required(RequirementKind::kItem)));
}

BuildingCosts Building::getBuildingCosts(const SourceContext& source, int level) const {
    return applyBuildingCostBonuses(getCosts(level), source, level);
}

BuildingCosts Building::applyBuildingCostBonuses(BuildingCosts costs, const SourceContext& source, int level) const {
    for (auto& [uid, count] : costs.item)
        count = BuildingItemCostTarget::ApplyBonuses(source, count, *this, level, uid);
    for (auto& [uid, amount] : costs.resource)
        amount = BuildingCostTarget::ApplyBonuses(source, amount, *this, level, uid);
    return costs;
}

double Building::getReducedBuildTime(const SourceContext& source, int level) const {
    return BuildTimeTarget::ApplyBonuses(source, *this, level);
}

bool Building::instantBuildAvailable(int next_level) const {
    const int maxTier = SheetConstants::GetInteger("CITY", "INSTANT_BUILDING_MAX_SPEEDUP_TIER", kEveryTier);
    if (maxTier == kEveryTier)
        return true;
    const std::optional<std::string> tier = getMaxSpeedupTier(next_level);
    return ItemTierData::IsInstantCompletable(tier ? ItemTierData::GetByUID(*tier) : nullptr, maxTier);
}

} // namespace veldrane
