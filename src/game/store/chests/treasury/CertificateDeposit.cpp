/*
 * Answers two kinds of question about the deposit catalogue: which deposits match a type, building
 * level or returned item, and what a deposit is worth in a given city. The list queries start from
 * GetAll, narrow a local list of pointers and return it, so an empty list means that nothing
 * matched. The terms (minimum, maximum, rate and vesting time) are worked out on each call from
 * the deposit's own fields and the city's hero bonuses, with nothing cached here. IsAvailable and
 * isUnlocked check two separate requirement lists.
 */
#include "game/store/chests/CertificateDeposit.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"

#include <cmath>

namespace veldrane {

namespace {

// Without a city each bonus reads as 0, so buffs drop out of the formulas below and a base falls
// through to its fallback.
double bonusOf(const Ref<City>& city, std::string_view name) {
    return city ? city->getHeroBonus(name) : 0;
}

// An empty list counts as met without asking Requirements at all.
bool met(const CountMap& requirements) {
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

} // namespace

std::string_view CertificateDeposit::investmentLocationToType(int location) {
    switch (location) {
    case kTreasury: return kFavorType;
    case kSpeedupTreasury: return kSpeedupType;
    default: return {};
    }
}

std::string_view CertificateDeposit::investmentLocationToUID(int location) {
    switch (location) {
    case kTreasury: return "building_u_treasury";
    case kSpeedupTreasury: return "building_u_speedup_treasury";
    default: return {};
    }
}

// Types other than these two get an empty name, split options among them.
std::string_view CertificateDeposit::vestingTimeBonuses(std::string_view type) {
    if (type == kFavorType)
        return "growth_period";
    if (type == kSpeedupType)
        return "speedup_growth_period";
    return {};
}

std::vector<const CertificateDeposit*> CertificateDeposit::GetByType(std::string_view type) {
    std::vector<const CertificateDeposit*> deposits = GetAll();
    std::erase_if(deposits, [type](const CertificateDeposit* each) { return each->type() != type; });
    return deposits;
}

std::vector<const CertificateDeposit*> CertificateDeposit::getSorted(std::string_view type) {
    std::vector<const CertificateDeposit*> deposits = GetByType(type);
    stableSort(deposits, [](const auto* a, const auto* b) {
        return a->number("display_priority"_k) < b->number("display_priority"_k);
    });
    return deposits;
}

// The level must match exactly: asking for level 5 leaves out deposits of level 4, even though
// they come earlier.
std::vector<const CertificateDeposit*> CertificateDeposit::GetByBuildingLevel(std::string_view type, int level) {
    std::vector<const CertificateDeposit*> deposits = getSorted(type);
    std::erase_if(deposits, [level](const CertificateDeposit* each) { return each->building_level() != level; });
    return deposits;
}

// Anything but a whole number, such as text or 1.5, gives an empty type instead of being rounded
// to a nearby location.
std::string_view CertificateDeposit::getType(const Value& location) {
    const std::optional<double> number = location.optionalNumber();
    return number && *number == std::floor(*number) ? investmentLocationToType(static_cast<int>(*number))
                                                    : std::string_view();
}

// The first deposit with a single period decides the answer, whatever its type, and later ones are
// not looked at. With no such deposit nothing is locked, hence false.
bool CertificateDeposit::HasLocked1DayInvestment() {
    for (const CertificateDeposit* deposit : GetAll()) {
        if (deposit->periods() == 1)
            return !deposit->isUnlocked();
    }
    return false;
}

int CertificateDeposit::GetMinimumBuildingLevelForSpeedupSplit() {
    const std::vector<const CertificateDeposit*> options = GetByType(kSpeedupSplitType);
    // -1 stands for "no split options". Callers have to test for it, since a plain "level >=
    // result" check would pass.
    if (options.empty())
        return -1;
    int lowest = options.front()->building_level();
    for (const CertificateDeposit* option : options)
        lowest = std::min(lowest, option->building_level());
    return lowest;
}

// Walks the returned items in their stored order and skips uids that FavorItem does not know. The
// count is ignored, and null means that no uid resolved.
const FavorItem* CertificateDeposit::GetFirstReturnFavorItem(const CertificateDeposit& deposit) {
    for (const auto& [uid, count] : deposit.return_items()) {
        if (const FavorItem* item = FavorItem::GetByUID(uid))
            return item;
    }
    return nullptr;
}

// Gives one item per split option, in catalogue order. Options without a resolvable item are
// skipped, and two options that return the same item list it twice.
std::vector<const FavorItem*> CertificateDeposit::GetSplittableSpeedupOptions() {
    std::vector<const FavorItem*> sizes;
    for (const CertificateDeposit* option : GetByType(kSpeedupSplitType)) {
        if (const FavorItem* item = GetFirstReturnFavorItem(*option))
            sizes.push_back(item);
    }
    return sizes;
}

// Finds the owned speed-ups that can be broken into pieces of the option's size. With a size of
// 300 and a limit of 3600, an owned 900 qualifies as three pieces, 1000 fails on its remainder of
// 100, 7200 is over the limit, and 300 is already the size itself.
std::vector<const FavorItem*> CertificateDeposit::GetSplittableSpeedups(int depositId) {
    const CertificateDeposit* option = Get(depositId);
    const FavorItem* size = option ? GetFirstReturnFavorItem(*option) : nullptr;
    // Also keeps a zero divisor away from the fmod below, which would yield NaN.
    if (!size || size->value() <= 0)
        return {};
    // The option's own vesting time caps the value of the item that may be split.
    const double limit = option->GetVestingTime();
    std::vector<const FavorItem*> splittable;
    for (const FavorItem* item : FavorItem::itemsInType(FavorItem::kTypeSpeedUp)) {
        const double value = item->value();
        const bool whole = std::fmod(value, size->value()) == 0;
        const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(item->id());
        if (value <= limit && value != size->value() && whole && owned && owned->item_count() > 0)
            splittable.push_back(item);
    }
    stableSort(splittable, [](const FavorItem* a, const FavorItem* b) { return a->value() < b->value(); });
    return splittable;
}

// The reverse lookup of GetSplittableSpeedupOptions: from a piece's item id back to the option
// that returns it. If several options return that item, the first in catalogue order wins.
const CertificateDeposit* CertificateDeposit::GetBySplitSpeedupItemId(int itemId) {
    for (const CertificateDeposit* option : GetByType(kSpeedupSplitType)) {
        const FavorItem* item = GetFirstReturnFavorItem(*option);
        if (item && item->id() == itemId)
            return option;
    }
    return nullptr;
}

std::vector<const CertificateDeposit*> CertificateDeposit::GetSpeedupSplitDataByBuildingLevel(int level) {
    std::vector<const CertificateDeposit*> options = GetByType(kSpeedupSplitType);
    std::erase_if(options, [level](const CertificateDeposit* each) { return each->building_level() != level; });
    return options;
}

// The bonus is a growth speed, so it divides the time instead of being subtracted from it. With
// 86400 seconds per period, 7 periods and a bonus of 0.25, the result is 86400 / 1.25 * 7 = 483840
// seconds.
double CertificateDeposit::GetVestingTimeForCity(const Ref<City>& city) const {
    if (!city) {
        log::warning("Unable to get vesting time for invalid city");
        return 0;
    }
    return seconds_per_period() / (1 + bonusOf(city, getVestingTimeBonusName())) * periods();
}

double CertificateDeposit::getMinDeposit(const Ref<City>& city) const {
    // Speed-up deposits take their reduction through NamedBonus alone; the per-uid bonuses, the
    // cutoff and the rounding below do not apply to them.
    if (type() == kSpeedupType)
        return city ? NamedBonus::ApplyDynamicBonuses(*city, minimum_deposit(), DEPOSIT_REDUCTION_TARGET)
                    : minimum_deposit();
    double base = bonusOf(city, "min_dep_" + uid());
    // A per-uid bonus replaces the catalogue minimum outright, and zero or less means that the
    // city has none.
    if (base <= 0)
        base = minimum_deposit();
    double buff = bonusOf(city, "buff_min_dep_" + uid()) + bonusOf(city, "buff_min_dep");
    // Reductions are negative buffs, and the cutoff limits how far they add up. With a cutoff of
    // -0.9 and a base of 1000, buffs totalling -1.2 still leave a minimum of 100 instead of a
    // negative amount.
    buff = std::max(buff, SheetConstants::GetNumber("BONUS", "BUFF_MIN_DEP_CUTOFF", -0.9));
    // Rounds up, so a base of 15 with a buff of -0.5 gives 8, not 7.5.
    return std::ceil(base * (1 + buff));
}

// Shared formula of the maximum and the rate: the deposit's own base, or the general one when that
// is not positive, scaled by the sum of both buffs. The flat bonus is added last and so is not
// scaled: 5000 with buffs of 0.2 and 0.05 and a flat 100 gives 6350. The result is not rounded,
// because a rate is a fraction; getMaxDeposit rounds for itself.
double CertificateDeposit::buffed(const Ref<City>& city, const std::string& ownBase, std::string_view generalBase,
                                  const std::string& ownBuff, std::string_view generalBuff,
                                  std::string_view flat) const {
    double base = bonusOf(city, ownBase);
    if (base <= 0)
        base = bonusOf(City::current(), generalBase);
    const double buff = bonusOf(city, ownBuff) + bonusOf(city, generalBuff);
    return base * (1 + buff) + bonusOf(city, flat);
}

double CertificateDeposit::getMaxDeposit(const Ref<City>& city) const {
    return std::ceil(buffed(city, "max_dep_" + uid(), "maximum_deposit", "buff_max_dep_" + uid(), "buff_max_dep",
                            "flat_buff_max_dep"));
}

double CertificateDeposit::GetBonusInterestRate(const Ref<City>& city) const {
    return buffed(city, "int_rate_" + uid(), "interest_rate", "buff_int_rate_" + uid(), "buff_int_rate",
                  "flat_buff_int_rate");
}

// The total includes the deposit itself: 1000 at a rate of 0.1 gives 1100, rounded to the nearest
// whole amount.
double CertificateDeposit::CalculateVestedTotal(const Ref<City>& city, double initialDeposit) const {
    return std::round(initialDeposit * (1 + GetInterestRate(city)));
}

bool CertificateDeposit::IsAvailable() const {
    return flag("available"_k) && met(counts("requirements"_k));
}

// Does not look at the "requirements" list, so an unlocked deposit may still fail IsAvailable, and
// an available one may still be locked.
bool CertificateDeposit::isUnlocked() const {
    return flag("available"_k) && met(counts("unlock_requirements"_k));
}

} // namespace veldrane
