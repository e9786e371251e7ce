/*
 * Finds currency rows by name, group or favor type and tells what the player holds of each.
 * Balances are not stored in the rows: getCount() asks the source listed in kBalanceSources, or
 * else EmpireCurrency. The checks for affordability, requirements and visibility all rest on
 * getCount(), so a new kind of balance needs to be added only there. Group and type lookups share
 * select(), which filters the whole sheet.
 */
#include "game/items/currency/LegacyCurrency.h"

#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticDataIndexCache.h"
#include "framework/data/User.h"
#include "framework/ui/views/PageView.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/markets/MarketUtils.h"
#include "game/modes/caves/model/EmpireDungeon.h"

#include <algorithm>

namespace veldrane {

namespace {

// Index from internal name to row. Rows without a name are left out, or they would all meet under
// the empty key.
struct LegacyCurrencyNames {
    StaticDataIndexCache<LegacyCurrency, std::string> index{[](auto& byName, const LegacyCurrency& currency) {
        if (!currency.getInternalName().empty())
            byName[currency.getInternalName()] = &currency;
    }};
};

// Serves both FAVOR and "cur_bonusgold", which therefore show the same amount. With no current
// user it is 0.
double premiumBalance() {
    const Ref<User> user = User::current();
    return user ? static_cast<double>(user->favor()) : 0;
}

double loyaltyBalance() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->loyalty() : 0;
}

double darkEnergyBalance() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    return cave ? cave->dark_energy_count() : 0;
}

/// The currencies whose balance is kept outside EmpireCurrency.
constexpr std::pair<std::string_view, double (*)()> kBalanceSources[] = {
    {LegacyCurrency::FAVOR, premiumBalance},
    {"cur_bonusgold", premiumBalance},
    {LegacyCurrency::LOYALTY, loyaltyBalance},
    {"cur_glory", [] { return 0.0; }},
    {LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY, darkEnergyBalance},
    {LegacyCurrency::CREDIT, MarketUtils::getUpdatedCredits},
};

// Filters by removal, so the rows keep the order of GetAll(). The callers that take the front or
// sort stably depend on that.
std::vector<const LegacyCurrency*> select(FunctionRef<bool(const LegacyCurrency&)> wanted) {
    std::vector<const LegacyCurrency*> currencies = LegacyCurrency::GetAll();
    std::erase_if(currencies, [&](const LegacyCurrency* currency) { return !wanted(*currency); });
    return currencies;
}

} // namespace

bool LegacyCurrency::CanAfford(std::string_view uid, double amount) {
    const LegacyCurrency* currency = GetByUID(uid);
    return amount <= 0 || (currency && currency->canAfford(amount));
}

bool LegacyCurrency::CanAffordAll(const CountMap& costs) {
    return !FindMissing(costs);
}

// Each entry is compared with the balance on its own, and the search stops at the first shortfall.
// CanAffordAll() is built on this, so both give the same verdict.
std::optional<LegacyCurrency::Missing> LegacyCurrency::FindMissing(const CountMap& costs) {
    for (const auto& [uid, amount] : costs) {
        if (!CanAfford(uid, amount))
            return Missing{.uid = uid, .currency = GetByUID(uid)};
    }
    return {};
}

const LegacyCurrency* LegacyCurrency::GetByName(std::string_view internal_name) {
    return Runtime::get<LegacyCurrencyNames>().index.get(internal_name);
}

const LegacyCurrency* LegacyCurrency::GetByFavorItemType(std::string_view type) {
    const auto found = select([&](const LegacyCurrency& currency) { return currency.getFavorType() == type; });
    // Rows without a favor type hold an empty string, so an empty `type` would match the first of
    // them; hence the test before front().
    return type.empty() || found.empty() ? nullptr : found.front();
}

std::vector<const LegacyCurrency*> LegacyCurrency::GetByFavorSubType(std::string_view sub_type) {
    return select(
        [&](const LegacyCurrency& currency) { return !sub_type.empty() && currency.getFavorSubType() == sub_type; });
}

// Rows of equal tier keep their sheet order, because the sort is stable.
std::vector<const LegacyCurrency*> LegacyCurrency::GetByGroup(std::string_view group, bool sort_by_tier) {
    const std::string wanted = strings::lower(group);
    auto currencies =
        select([&](const LegacyCurrency& currency) { return strings::lower(currency.group()) == wanted; });
    if (sort_by_tier)
        stableSort(currencies, SortByTier);
    return currencies;
}

// A row without a tier counts as tier 0: tiers 2, none, 1 sort to none, 1, 2.
bool LegacyCurrency::SortByTier(const LegacyCurrency* a, const LegacyCurrency* b) {
    return a->tier().value_or(0) < b->tier().value_or(0);
}

std::vector<const LegacyCurrency*> LegacyCurrency::GetFavorCurrencies() {
    auto currencies = GetByGroup(FAVOR_GROUP, true);
    // FAVOR steps in only when the group has no rows. If the sheet has no FAVOR row either, the
    // list stays empty.
    if (const LegacyCurrency* favor = GetByUID(FAVOR); favor && currencies.empty())
        currencies.push_back(favor);
    return currencies;
}

// Without a group the whole sheet is counted.
int LegacyCurrency::GetVisibleCount(std::optional<std::string_view> group) {
    return static_cast<int>(std::ranges::count_if(group ? GetByGroup(*group) : GetAll(), &LegacyCurrency::isVisible));
}

// Reuses the cost popup as a balance display: each row carries an amount of 0 and
// `show_balance_only`. Prestige accounts see the second city's group, others the first city's.
void LegacyCurrency::LoadCurrencyBalancePopup() {
    const bool secondCity = User::current()->isPrestigeAccount();
    Value costs = Value::list();
    for (const auto* currency : GetByGroup(secondCity ? SECOND_CITY_CURRENCY_GROUP : FIRST_CITY_CURRENCY_GROUP, true))
        costs.push({{"currency", currency}, {"amount", 0}, {"show_balance_only", true}});
    PageView::LoadModal("multi_currency_confirm_popup",
                        {{"title", MarketUtils::getMarketCreditName()},
                         {"button_label", "favorpopup_get_more"},
                         {"message", "market_credit_tip"},
                         {"costs", costs},
                         {"ok_func", Value::function([] { ItemShop::OpenGoldStore(); })}});
}

// The table is searched first and wins over the row's scope. A currency that is neither listed
// there nor of empire scope has a balance of 0.
double LegacyCurrency::getCount() const {
    for (const auto& [currency, balance] : kBalanceSources) {
        if (currency == uid())
            return balance();
    }
    return hasEmpireScope() ? EmpireCurrency::GetBalanceByUid(uid()) : 0;
}

RequirementAnswer LegacyCurrency::meetsRequirement(double value) const {
    const double balance = getCount();
    return {.met = balance >= value, .value = balance, .requirement = value};
}

// FAVOR shows even with the feature off. Others need the feature and either met display
// requirements or a positive balance, so a row without requirements shows at balance 0 too.
bool LegacyCurrency::isVisible() const {
    if (uid() == FAVOR)
        return true;
    return GameFeatureProvince::isActive("MultiCurrHUDFeature") && (meetsDisplayRequirements() || getCount() > 0);
}

// The internal name "gold" gives "gold_background"; an empty name gives "favor_background".
std::string LegacyCurrency::getButtonBackground() const {
    const std::string name = getInternalName();
    return (name.empty() ? "favor" : name) + "_background";
}

Connection LegacyCurrency::registerListener(Listener<SyncedData&> listener) const {
    if (hasEmpireScope())
        return EmpireCurrency::RegisterListener(id(), std::move(listener));
    if (uid() == FAVOR)
        return User::current()->SyncedData::_addUpdateListener(std::move(listener));
    return {};
}

bool LegacyCurrency::hasEmpireScope() const {
    return strings::lower(text("scope"_k)) == "empire";
}

} // namespace veldrane
