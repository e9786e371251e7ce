/*
 * Answers questions about one catalogue item: what it contains, who may use, break or buy it, and
 * what it costs. Sheet fields supply the fixed part, while the stock, the empire level, the hero
 * and feature switches supply the rest, so answers can change between calls. Prices build up in
 * layers: getFavorCosts reads the sheet, getFavorCostsWithBonus applies bonuses, and getCosts
 * chooses between that and the loyalty price.
 */
#include "game/items/catalogue/FavorItem.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/costs/ItemFavorCostTarget.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/heroes/Hero.h"
#include "game/store/chests/EmpireSubscription.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// Currencies with a cost column of their own. getCurrencyCost consults this list first and returns
// the column as it stands, without bonuses.
constexpr std::pair<std::string_view, Key> CurrencyToCostField[] = {
    {"cur_glory", "glory_cost"_k},
    {"cur_loyalty", "loyalty_cost"_k},
};

} // namespace

void FavorItem::_update() {
    _type = text("type"_k);
    _category = text("category"_k);
    _value = number("value"_k);
}

// Serves item_count from the live stock, so generic code that reads fields by key sees the owned
// amount.
Value FavorItem::getField(Key key) const {
    return key == "item_count"_k ? Value(getCount()) : StaticData::getField(key);
}

// A uid is tried as an item first, so an item hides a recipe with the same uid.
const StaticData* FavorItem::GetItemObject(std::string_view uid) {
    if (const FavorItem* item = Get(uid))
        return item;
    return CraftRecipe::Get(uid);
}

std::string FavorItem::localizedName() const {
    return localize(getName());
}

CountMap FavorItem::getBundleItems() const {
    if (type() == kTypeBaseBundle)
        return contents();
    CountMap merged;
    if (type() != kTypeBatchBundle)
        return merged;
    // The contents of a batch are uids of other bundles, so this goes one level down to what those
    // contain. Uids without an item are skipped.
    for (const auto& [bundleUid, copies] : contents()) {
        if (const FavorItem* bundle = GetByUID(bundleUid)) {
            for (const auto& [contentUid, count] : bundle->contents())
                merged[contentUid] = count;
        }
    }
    return merged;
}

bool FavorItem::hasMonsterToggleUidInItem(std::string_view toggleUid) const {
    return std::ranges::any_of(contents(), [&](const auto& entry) {
        const MonsterRank* rank = MonsterRank::GetByUID(entry.first);
        return rank && rank->text("monster_toggle_uid"_k) == toggleUid;
    });
}

bool FavorItem::isBuff() const {
    const std::string buff = buffUid();
    // The sheet may write "-" for no buff, so it counts the same as an empty cell.
    return !buff.empty() && buff != "-";
}

const Buff* FavorItem::getBuff() const {
    return isBuff() ? Buff::Get(buffUid()) : nullptr;
}

std::optional<std::string> FavorItem::getVanityUid() const {
    const Buff* buff = getBuff();
    return buff ? buff->nonEmptyText("vanity_uid"_k) : std::nullopt;
}

double FavorItem::getCount() const {
    return EmpireInventory::CountItemById(id());
}

double FavorItem::getMaxUsableCount() const {
    if (type() != kTypeHeroEnergy || GameFeatureProvince::isActive("HeroEnergyItemCarryOverFeature"))
        return getCount();
    const Ref<Hero> hero = Hero::current();
    if (!hero || value() <= 0)
        return 0;
    // Rounds up, so the last item may be partly wasted: with 130 energy used and items worth 50,
    // 2.6 becomes 3, or 2 if only two are owned. The check above keeps the divisor positive.
    return clamp(std::ceil(hero->getUsedEnergy() / value()), 0, getCount());
}

RequirementAnswer FavorItem::meetsRequirement(double requirement) const {
    const double owned = getCount();
    return {.met = owned >= requirement, .value = owned, .requirement = requirement};
}

bool FavorItem::isValidLevel() const {
    const double lowest = number("required_level"_k);
    const double limit = number("max_level"_k);
    if (lowest <= 0 && limit <= 0)
        return true;
    const int level = Empire::getLevel();
    // The lower bound is inclusive and the upper exclusive: 5 and 10 admit levels 5 to 9. A
    // max_level of 0 means no upper limit.
    return level >= lowest && (limit <= 0 || level < limit);
}

// The tests run from strongest to weakest. The item's own flag can veto everything, the break-any
// feature then admits every flagged item, and only under the treasure feature do the city bonus or
// a subscription decide.
bool FavorItem::isBreakable() const {
    if (!flag("breakable"_k))
        return false;
    if (GameFeatureProvince::isActive("BreakAnyItemsFeature"))
        return true;
    if (!GameFeatureProvince::isActive("BreakTreasureItemsFeature"))
        return false;
    return City::current()->getCityBonus("unlock_break_item_feature") > 0 ||
           EmpireSubscription::IsFeatureActive(type() == kTypeTreasures ? SubscriptionFeature::BREAK_TREASURE
                                                                        : SubscriptionFeature::BREAK_FAVOR_ITEM);
}

bool FavorItem::isPurchasableByTier() const {
    if (category() != kCategorySpeedUp || SheetConstants::GetNumber("PROVINCE", "DISABLE_ITEM_PURCHASE_BY_TIER") == 0)
        return true;
    const ItemTierData* tier = ItemTierData::GetByUID(itemTier());
    // An unknown tier or tier 1 is always purchasable; a tier 3 item needs the feature
    // InstantPurchasableByTier_3.
    return !tier || tier->tier() == 1 ||
           GameFeatureProvince::isActive("InstantPurchasableByTier_" + std::to_string(tier->tier()));
}

bool FavorItem::isForStore(std::string_view store) const {
    return strings::contains(text("store"_k), store);
}

CountMap FavorItem::getFavorCosts(double count) const {
    CountMap costs = counts("favor_costs"_k);
    // Rows without a favor_costs map fall back to the single favor_cost number, counted as FAVOR.
    if (costs.empty())
        costs.emplace(LegacyCurrency::FAVOR, number("favor_cost"_k));
    return Counts::multiplied(std::move(costs), count);
}

CountMap FavorItem::getFavorCostsWithBonus(double count) const {
    CountMap costs = getFavorCosts();
    const Ref<City> city = City::current();
    // The bonus is applied to the amount before count multiplies it: if 100 becomes 90, three cost
    // 270.
    for (auto& [currency, amount] : costs)
        amount = ItemFavorCostTarget::ApplyDynamicBonuses(city.get(), amount, *this, currency) * count;
    return costs;
}

Price FavorItem::getFavorCost(double count) const {
    return ItemCosts::GetSingleCurrencyCost(getFavorCostsWithBonus(count));
}

Price FavorItem::getLoyaltyCost() const {
    return {getCurrencyCost(LegacyCurrency::LOYALTY), std::string(LegacyCurrency::LOYALTY)};
}

CountMap FavorItem::getCosts() const {
    if (!isForAllianceStore())
        return getFavorCostsWithBonus();
    const Price price = getLoyaltyCost();
    return {{price.currency, price.amount}};
}

Price FavorItem::getCost() const {
    return ItemCosts::GetSingleCurrencyCost(getCosts());
}

CountMap FavorItem::getMultipliedCosts(double count) const {
    // A count below 1 is priced as one.
    return Counts::multiplied(getCosts(), std::max(count, 1.0));
}

double FavorItem::getCurrencyCost(std::string_view currencyUid) const {
    for (const auto& [currency, costField] : CurrencyToCostField) {
        if (currency == currencyUid)
            return number(costField);
    }
    const CountMap costs = getFavorCostsWithBonus();
    const double* amount = collections::lookup(costs, currencyUid);
    // A currency found in neither place gets the plain favor_cost number.
    return amount ? *amount : number("favor_cost"_k);
}

} // namespace veldrane
