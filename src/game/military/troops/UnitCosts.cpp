/*
 * Answers what units cost in resources and time to train, heal, convert or finish at once. Amounts
 * start as fields of the unit's sheet, pass through bonus targets together with the named bonuses
 * gathered here, and come back as a number or a CountMap. Where no SourceContext is given, bonuses
 * come from the current city, or count as zero without one. The maps are keyed by currency uid in
 * some methods and by internal name in others, and Currency translates between the two. Instant
 * prices build on the plain ones: speedups for the time, plus a premium price for whatever the
 * city lacks.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/expressions/BindingExpression.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/TroopCostTarget.h"
#include "game/military/troops/targets/TroopTimeTarget.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <cmath>
#include <limits>

namespace veldrane {

namespace {

// Pairs a unit type with the speed bonus that applies to that type alone. A type without a row
// here still trains, with just the general training bonus.
constexpr std::pair<std::string_view, std::string_view> kTypeTrainingSpeed[] = {
    {Unit::UnitEnum::type::INFANTRY, "inf_training_speed"}, {Unit::UnitEnum::type::RANGED, "ran_training_speed"},
    {Unit::UnitEnum::type::CAVALRY, "cav_training_speed"},  {Unit::UnitEnum::type::SIEGE, "siege_training_speed"},
    {Unit::UnitEnum::type::TANK, "tank_training_speed"},
};

/// Before a city is known, and after it is gone, costs and times are the sheet's own.
class NoBonuses final : public BonusSource {
public:
    // The object below is constexpr, so the class needs a constexpr constructor.
    constexpr NoBonuses() = default;
    double getBonusValue(std::string_view) const override { return 0; }
};
// It lives as long as the program, so sourceOf may hand out a reference to it.
constexpr NoBonuses kNoBonuses;

// An explicit context wins over the current city, and the zero source comes last. The Ref to the
// city is a temporary, so the returned reference does not hold the city; callers use it within a
// single expression and should not store it.
const BonusSource& sourceOf(const SourceContext* context) {
    if (context)
        return context->getBonusSource();
    if (const City* city = City::current().get())
        return *city;
    return kNoBonuses;
}

/// A heal time's formula reads bonus names as variables.
class CityBonusNames final : public Object {
public:
    // Keeps a reference, so the city must outlive every evaluation that reads from this object.
    explicit CityBonusNames(const City& city) : _city(city) {}
    Value getField(Key key) const override { return _city.getHeroBonus(key.text()); }

private:
    const City& _city;
};

/// A set is a table of names, each to true.
std::vector<std::string> keysOf(const Value& set) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : set.fields())
        keys.push_back(key);
    return keys;
}

} // namespace

// The three branches exclude each other. A super unit or a trap gets just its own bonus, while
// another unit gets the general one plus the one for its type: a cavalry unit collects
// TRAINING_SPEED_BONUS and cav_training_speed.
ExtraBonuses Unit::trainingSpeedBonuses() const {
    ExtraBonuses extras;
    const auto add = [&](std::string_view bonus) {
        NamedBonus::AddBonusInfo(extras, std::string(bonus), NamedBonusFormula::kMultiplicative);
    };
    if (isMercBarracksUnit()) {
        add(SUPER_TRAINING_SPEED_BONUS);
    } else if (isWallUnit()) {
        add("trap_training_speed");
    } else {
        add(TRAINING_SPEED_BONUS);
        for (const auto& [typeName, bonus] : kTypeTrainingSpeed) {
            if (getType(type()) == typeName)
                add(bonus);
        }
    }
    return extras;
}

// Builds the name from type and tier, so a tier 3 unit asks for a bonus ending in
// _cost_reduction_t3. A unit without a tier has no such bonus, which is told apart from a tier of
// zero.
std::optional<std::string> Unit::getTierBonusName() const {
    const std::optional<int> unitTier = optionalTier();
    if (!unitTier)
        return std::nullopt;
    return std::string(getType(type())) + "_cost_reduction_t" + std::to_string(*unitTier);
}

// Gathers up to three reductions: for the type at this tier, for the type at all tiers, and for
// the whole barracks. A missing tier is logged and costs only the first of them; the other two
// still apply.
ExtraBonuses Unit::costReductionBonuses() const {
    ExtraBonuses extras;
    if (const std::optional<std::string> tierBonus = getTierBonusName())
        NamedBonus::AddBonusInfo(extras, *tierBonus, NamedBonusFormula::kReduction);
    else
        log::error("unit_chosen.tier nil, setting Zero bonus for %s", getType(type()));
    NamedBonus::AddBonusInfo(extras, std::string(getType(type())) + "_cost_reduction_all_tiers",
                             NamedBonusFormula::kReduction);
    NamedBonus::AddBonusInfo(extras, "barracks_cost_reduction_all_tiers", NamedBonusFormula::kReduction);
    return extras;
}

// Bonuses work on the time of one unit and the count multiplies afterwards, so the time grows in
// proportion to the count.
double Unit::getTrainingTime(double count, const SourceContext* context) const {
    return TroopTimeTarget::ApplyTrainBonuses(sourceOf(context), training_time(), *this, trainingSpeedBonuses()) *
           count;
}

// The sheet gives either a plain number or a formula to evaluate against the city's hero bonuses.
// Nothing is returned when there is no city, when the text does not parse or when its result is
// not a number, so callers must handle an absent time.
std::optional<double> Unit::getHealTime(const City* city, bool isInfirmary) const {
    // This Ref keeps the current city alive until the end of the method, since home below is only
    // a reference.
    const Ref<City> current = city ? Ref<City>() : City::current();
    if (!city && !current)
        return std::nullopt;
    const City& home = city ? *city : *current;
    const Value formula = field("heal_time"_k);
    std::optional<double> base;
    if (formula.isNumber()) {
        base = formula.number();
    } else if (const Ref<BindingExpression> expression = BindingExpression::Parse(formula.text())) {
        const Value result = expression->evaluate(Scope(Value(make<CityBonusNames>(home))));
        if (result.isNumber())
            base = result.number();
    }
    if (!base)
        return std::nullopt;
    return TroopTimeTarget::ApplyHealBonuses(home, *base, *this, {}, isInfirmary);
}

// The cost is multiplied by the count before the bonuses run, so they see the total of the batch
// and not the price of one unit. The result is keyed as the sheet's costs are.
CountMap Unit::getCosts(double count, const SourceContext* context) const {
    CountMap totals;
    for (const auto& [resource, cost] : costs())
        totals[resource] = applyCityCostBonuses(cost * count, resource, context);
    return totals;
}

double Unit::applyCityCostBonuses(double cost, std::string_view resource, const SourceContext* context) const {
    return TroopCostTarget::ApplyBonuses(sourceOf(context), cost, *this, resource, costReductionBonuses());
}

// The sheet's own price for one unit, before any bonus. Pass it through applyCityCostBonuses for
// what the city really pays.
double Unit::getCost(std::string_view resourceName) const {
    return getResourceCost(costs(), resourceName);
}

// Takes an internal name but looks in a map keyed by uid, hence the translation first. An unknown
// name and a currency the map lacks both give 0, so 0 cannot tell them apart.
double Unit::getResourceCost(const CountMap& costs, std::string_view resourceName) {
    const std::optional<std::string> uid = Currency::GetUIDFromName(resourceName);
    if (!uid)
        return 0;
    const auto found = costs.find(*uid);
    return found == costs.end() ? 0 : found->second;
}

// The price of healing one unit after bonuses. The infirmary has a bonus target of its own, so the
// same unit can cost different amounts in the two places.
double Unit::getHealCost(std::string_view resourceName, bool isInfirmary) const {
    const std::optional<std::string> uid = Currency::GetUIDFromName(resourceName);
    if (!uid)
        return 0;
    const CountMap perUnit = heal_costs();
    const auto found = perUnit.find(*uid);
    if (found == perUnit.end())
        return 0;
    const std::string_view target = isInfirmary ? TroopCostTarget::INFIRMARY_TARGET : TroopCostTarget::HEAL_TARGET;
    return applyDynamicBonuses(found->second, target, TroopCostTarget::GetParams(*this, resourceName));
}

// Goes from uid to name because getHealCost asks by name. A currency without an internal name is
// left out of the result.
CountMap Unit::getHealCosts(bool isInfirmary) const {
    CountMap costs;
    for (const auto& [uid, cost] : heal_costs()) {
        if (const std::optional<std::string> name = Currency::GetInternalName(uid))
            costs[uid] = getHealCost(*name, isInfirmary);
    }
    return costs;
}

// Holds the same amounts as getHealCosts under internal names, which is how a city's resources are
// keyed.
CountMap Unit::getHealCostsByCurrencyName(bool isInfirmary) const {
    CountMap costs;
    for (const auto& [uid, cost] : heal_costs()) {
        if (const std::optional<std::string> name = Currency::GetInternalName(uid))
            costs[*name] = getHealCost(*name, isInfirmary);
    }
    return costs;
}

// Only a strictly larger upkeep replaces the one held, so on a tie the first stays. A unit with no
// upkeep above zero reports cur_food with 0, and callers need no empty case.
Unit::Upkeep Unit::getMaxUpkeep() const {
    Upkeep largest{.uid = "cur_food", .upkeep = 0};
    for (const auto& [uid, upkeep] : upkeeps()) {
        if (upkeep > largest.upkeep)
            largest = {.uid = uid, .upkeep = upkeep};
    }
    return largest;
}

// Reads bonuses from the current city, as no context can be passed in. Reductions that add up to
// more than the whole value stop at 0 rather than going negative.
double Unit::applyDynamicBonuses(double value, std::string_view target, const BonusParams& params,
                                 const ExtraBonuses& extras) const {
    return std::max(0.0, NamedBonus::ApplyDynamicBonuses(sourceOf(nullptr), value, target, params, extras));
}

// Each tier step has a field of its own: a delta of 2 reads convert_plus_costs_2.
CountMap Unit::getConvertField(int tierDelta) const {
    return counts(Key("convert_plus_costs_" + std::to_string(tierDelta)));
}

// Bonus rules see the tier the troops come from, not the one they reach. For a tier 5 unit and a
// tierDelta of 2, delta is 2 and tier is 3.
double Unit::applyConversionBonuses(double value, std::string_view target, int tierDelta,
                                    std::optional<std::string_view> resource, const ExtraBonuses& extras) const {
    BonusParams params = TroopCostTarget::GetParams(*this, resource);
    params.set("delta", tierDelta);
    params.set("tier", tier() - tierDelta);
    return applyDynamicBonuses(value, target, params, extras);
}

double Unit::getConvertTime(int tierDelta) const {
    const double base = number(Key("time_convert_plus_" + std::to_string(tierDelta)));
    return applyConversionBonuses(base, TROOP_CONVERT_TIME_BONUS_TARGET, tierDelta);
}

// Rounds up once, after all the bonuses, so a fraction left by a reduction is still paid for as a
// whole.
double Unit::applyConversionCostBonuses(double cost, std::string_view resourceName, int tierDelta,
                                        const ExtraBonuses& extras) const {
    return NamedBonusTarget::RoundUp(
        applyConversionBonuses(cost, TROOP_CONVERT_COST_BONUS_TARGET, tierDelta, resourceName, extras));
}

CountMap Unit::getConvertCosts(double count, int tierDelta, const City* city) const {
    CountMap totals;
    for (const auto& [uid, cost] : getConvertField(tierDelta)) {
        // A zero cost keeps its entry but skips the bonuses and the rounding.
        if (cost == 0) {
            totals[uid] = 0;
            continue;
        }
        // A uid without an internal name stands in for the name, so the cost is still charged.
        const std::string resource = Currency::GetInternalName(uid).value_or(uid);
        totals[uid] = applyConversionCostBonuses(cost * count, resource, tierDelta, GetConvertReduction(city, uid));
    }
    return totals;
}

// Coins have a reduction of their own and all other currencies share the second one. The city
// decides only whether a reduction is named at all; without one the list stays empty.
ExtraBonuses Unit::GetConvertReduction(const City* city, std::string_view currencyUid) {
    ExtraBonuses extras;
    if (city) {
        NamedBonus::AddBonusInfo(
            extras, currencyUid == "cur_coin" ? "troop_conversion_coin_reduction" : "troop_conversion_rss_reduction",
            NamedBonusFormula::kMultiplicative);
    }
    return extras;
}

// Converting takes just the time the better unit needs beyond the source. With 120 seconds against
// 90 it takes 30, and a source that trains more slowly gives 0.
double Unit::getConvertToTime(const Unit& source, const SourceContext* context, double count) const {
    return std::max(0.0, getTrainingTime(count, context) - source.getTrainingTime(count, context));
}

// Charges only what this unit costs beyond the source. With 500 against 300 of a currency the
// difference is 200; with 100 against 150 there is no entry, so a surplus in one currency never
// pays for another. A currency the source does not use is charged in full.
CountMap Unit::getConvertToCosts(double count, const Unit& source, const SourceContext* context) const {
    const CountMap theirs = source.getCosts(count, context);
    CountMap differences;
    for (const auto& [key, amount] : getCosts(count, context)) {
        const auto found = theirs.find(key);
        if (const double more = amount - (found == theirs.end() ? 0 : found->second); more > 0)
            differences[key] = more;
    }
    return differences;
}

// With the feature off the list is empty, so getMaxSpeedupTier finds no tier and the instant
// prices are worked out with no tiers named.
std::vector<std::string> Unit::speedupTiers() const {
    if (!GameFeatureProvince::isActive("AdvancedSpeedupFeature"))
        return {};
    return keysOf(field("speedup_tiers"_k));
}

std::vector<std::string> Unit::marchSpeedupTiers() const {
    if (!GameFeatureProvince::isActive("AdvancedMarchSpeedupFeature"))
        return {};
    return keysOf(field("march_speedup_tiers"_k));
}

// Takes the first key as the highest tier, so the answer rests on the order in which the sheet's
// table yields its fields.
std::optional<std::string> Unit::getMaxSpeedupTier() const {
    const std::vector<std::string> tiers = speedupTiers();
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

std::optional<std::string> Unit::getMaxMarchSpeedupTier() const {
    const std::vector<std::string> tiers = marchSpeedupTiers();
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

// Compares tiers by number, not by uid. Null units, units without a march tier and unknown uids
// are passed over, and on a tie the earlier unit's tier stays. Starting from 0 means that a tier
// must be at least 1 to be chosen.
std::optional<std::string> Unit::GetMaxTierUidForUnits(const std::vector<const Unit*>& units) {
    std::optional<std::string> best;
    int bestTier = 0;
    for (const Unit* unit : units) {
        const std::optional<std::string> uid = unit ? unit->getMaxMarchSpeedupTier() : std::nullopt;
        const ItemTierData* tier = uid ? ItemTierData::GetByUID(*uid) : nullptr;
        if (tier && tier->tier() > bestTier) {
            bestTier = tier->tier();
            best = tier->uid();
        }
    }
    return best;
}

CountMap Unit::getRequirementOwnedResources(const CountMap& owned, bool forHealing) const {
    return getPromotionRequirementOwnedResources(owned, forHealing ? heal_costs() : costs());
}

// Translates uids to internal names, as the owned map is keyed by name. The result holds what is
// owned, not what is needed, and leaves out a currency that has no entry in the owned map.
CountMap Unit::getPromotionRequirementOwnedResources(const CountMap& owned, const CountMap& costs) {
    CountMap found;
    for (const auto& [uid, cost] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        if (!currency)
            continue;
        const std::string name = currency->getInternalName();
        if (const auto amount = owned.find(name); amount != owned.end())
            found[name] = amount->second;
    }
    return found;
}

// The scarcest resource decides. With 1000 of one at 30 each and 500 of another at 20 each, the
// floors are 33 and 25, so the answer is 25. No matching resource gives 0, while costs that are
// all reduced to zero give infinity, which callers must expect.
double Unit::getMaxTrainableCountByResource(const CountMap& owned) const {
    const CountMap resources = getRequirementOwnedResources(owned);
    if (resources.empty())
        return 0;
    double most = std::numeric_limits<double>::infinity();
    for (const auto& [name, amount] : resources) {
        // Bonuses are applied to the cost of a single unit here, unlike in getCosts, where they
        // see the total.
        const double cost = applyCityCostBonuses(getCost(name), name);
        // A free resource sets no limit, and skipping it also avoids a division by zero.
        if (cost != 0)
            most = std::min(most, std::floor(amount / cost));
    }
    return most;
}

// Needs both the city's bonus and the feature switch. Where it holds, the barracks also limits an
// order to what the city can pay for.
bool Unit::CanShowAffordableTrain() {
    const Ref<City> city = City::current();
    return city && city->getCityBonus("limit_training_max_to_affordable") > 0 &&
           GameFeatureProvince::isActive("TroopImprovementFeature");
}

bool Unit::CanShowAffordableTitanTrain() {
    const Ref<City> city = City::current();
    return city && city->getCityBonus("limit_training_max_to_affordable_titan") > 0 &&
           GameFeatureProvince::isActive("TitanSmartTraining");
}

namespace {

/// Adds the premium price of what the city lacks of each currency, each total rounded down.
CountMap ownedResources() {
    const Ref<City> city = City::current();
    return city ? city->getResources() : CountMap();
}

// Prices are summed over all needs before rounding. Two shortfalls worth 0.6 each of the same
// premium currency make 1.2 and add 1, where rounding them one by one would add nothing. Totals
// below 1 leave no entry in the price.
void addMissingResources(CountMap& price, const std::vector<std::pair<std::string, double>>& needs) {
    const CountMap owned = ownedResources();
    CountMap missingPrice;
    for (const auto& [uid, needed] : needs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        if (!currency)
            continue;
        const auto have = owned.find(currency->getInternalName());
        const double missing = std::max(0.0, needed - (have == owned.end() ? 0 : have->second));
        currency->addFavorRates(missing, missingPrice);
    }
    for (const auto& [uid, amount] : missingPrice) {
        if (const double whole = std::floor(amount); whole > 0)
            price[uid] += whole;
    }
}

// True when the city's resources have an entry for the currency, even one of zero. Without a city
// nothing is owned.
bool isOwnedCurrency(std::string_view uid) {
    const IDisplayable* currency = Currency::GetByUID(uid);
    if (!currency)
        return false;
    return ownedResources().contains(currency->getInternalName());
}

} // namespace

// Adds up three parts: speedups for the training time, the resources the city lacks, and costs
// that are items with a premium price. An empty map when the feature is off means that no instant
// training is offered, and the barracks hides its button on it.
CountMap Unit::getInstantTrainResourceCost(double count, const SourceContext* context) const {
    if (!GameFeatureProvince::isActive("InstantTrainFeature"))
        return {};
    CountMap price = ItemCosts::GetSpeedupFavorCosts(getTrainingTime(count, context), speedupTiers()).costs;
    std::vector<std::pair<std::string, double>> needs;
    for (const auto& [uid, cost] : costs()) {
        // The product is rounded down before the bonuses: 3 units at 1.5 count as 4. Costs with no
        // entry among the city's resources are not priced here, which leaves the items to the loop
        // below.
        if (isOwnedCurrency(uid))
            needs.emplace_back(uid, applyCityCostBonuses(std::floor(count * cost), uid));
    }
    addMissingResources(price, needs);
    for (const auto& [uid, perUnit] : costs()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (!item)
            continue;
        const double missing = count - EmpireInventory::CountItem(uid);
        if (missing <= 0)
            continue;
        const Price itemPrice = item->getFavorCost();
        if (const double amount = itemPrice.amount * perUnit * missing; amount > 0 && !itemPrice.currency.empty())
            price[itemPrice.currency] += amount;
    }
    return price;
}

// Prices the differences from the source unit, whose bonuses are already in the amounts. Any known
// currency counts here, so one the city has no entry for is priced as wholly missing.
CountMap Unit::getInstantConvertResourceCost(double count, const Unit& source, const SourceContext* context) const {
    CountMap price = ItemCosts::GetSpeedupFavorCosts(getConvertToTime(source, context, count), speedupTiers()).costs;
    std::vector<std::pair<std::string, double>> needs;
    for (const auto& [uid, amount] : getConvertToCosts(count, source, context)) {
        if (Currency::GetByUID(uid))
            needs.emplace_back(uid, amount);
    }
    addMissingResources(price, needs);
    return price;
}

// An unknown recipe gives no value at all, which differs from an empty price. Time and costs come
// from the recipe, not from the unit's sheet, and no training bonuses are applied to them.
std::optional<CountMap> Unit::getInstantPromotionResourceCost(double count, std::string_view recipeUid) const {
    const ItemConvertRecipe* recipe = ItemConvertRecipe::GetByUID(recipeUid);
    if (!recipe)
        return std::nullopt;
    CountMap price =
        ItemCosts::GetSpeedupFavorCosts(recipe->number("convert_duration"_k) * count, speedupTiers()).costs;
    std::vector<std::pair<std::string, double>> needs;
    for (const auto& [uid, amount] : recipe->counts("costs"_k)) {
        if (isOwnedCurrency(uid))
            needs.emplace_back(uid, std::floor(count * amount));
    }
    addMissingResources(price, needs);
    return price;
}

void Unit::showTrainingCompleteToast(double count) const {
    const std::string cityName = City::current()->name();
    // Traps have their own title and text, whose placeholder is named trap instead of troop_name.
    if (isWallUnit()) {
        const Value values{{"city_name", cityName}, {"amount", comma_format(count)}, {"trap", localize(getName())}};
        Toasts::pushToast("toasts_trap_complete_title", localize("toasts_trap_complete_description", values),
                          getImage(), Sounds::trainingComplete);
        return;
    }
    const Value values{
        {"city_name", cityName}, {"troop_quantity", comma_format(count)}, {"troop_name", localize(getName())}};
    Toasts::pushToast("toasts_training_complete_title", localize("toasts_training_complete_description", values),
                      getImage(), Sounds::trainingComplete);
}

} // namespace veldrane
