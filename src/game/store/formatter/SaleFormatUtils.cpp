/*
 * Splits the server's "id:value" texts into pairs and measures the player's progress against claim
 * rules made of such pairs. A metric is cut at its dot, its category picks a measuring function,
 * and the number found is compared with the required one. UpdateProgressionSaleLockedClaimStatus
 * joins that result with the state of the chain's opt-in sale. Nothing is stored between calls, so
 * each one reads the game state as it is at that moment.
 */
#include "game/store/formatter/SaleFormatUtils.h"

#include "base/Strings.h"
#include "base/Value.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/research/EmpireResearch.h"
#include "game/store/EmpireInAppSale.h"

#include <functional>

namespace veldrane::SaleFormatUtils {

namespace {

// The player's level is the level of the stronghold building, and 0 without a city. The unused
// parameter keeps the signature that the table in measure needs.
double playerLevel(std::string_view) {
    const Ref<City> city = City::current();
    return city ? city->highestLevelForBuilding("building_u_stronghold") : 0;
}

double power(std::string_view) {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getPower() : 0;
}

double vipLevel(std::string_view) {
    const std::vector<Ref<SyncedUserVip>> records = SyncedUserVip::GetAll();
    return records.empty() ? 0 : records.front()->vip_level();
}

double heroLevel(std::string_view uid) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::GetByUID(uid);
    // A uid without a definition, or a hero that is not found, counts as level 0.
    const Ref<Hero> hero = definition ? Hero::Get(definition->id()) : nullptr;
    return hero ? hero->getLevel() : 0;
}

double buildingLevel(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->highestLevelForBuilding(uid) : 0;
}

double researchLevel(std::string_view uid) {
    return EmpireResearch::GetLevel(uid);
}

/// The measuring function of each category; one without measures 0.
double measure(std::string_view category, std::string_view metric) {
    static constexpr std::pair<std::string_view, double (*)(std::string_view)> kCriteriaMetricFunctions[] = {
        {METRIC_PLAYER_LEVEL, playerLevel}, {METRIC_PLAYER_POWER, power},     {METRIC_VIP_LEVEL, vipLevel},
        {METRIC_HERO_LEVEL, heroLevel},     {METRIC_BUILDING, buildingLevel}, {METRIC_RESEARCH, researchLevel},
    };
    for (const auto& [name, function] : kCriteriaMetricFunctions)
        if (name == category)
            return function(metric);
    return 0;
}

} // namespace

TextPairs ParseSaleTextPairs(std::string_view text) {
    TextPairs pairs;
    for (const std::string& entry : strings::split(text, ",")) {
        // Blank entries are skipped, so a trailing comma adds no pair. "a:1, b,,c:2:3" gives a=1,
        // b with an empty value, and c=2: parts after the second are dropped. A repeated id keeps
        // its last value.
        if (strings::trim(entry).empty())
            continue;
        const std::vector<std::string> parts = strings::split(entry, ":");
        const std::string id(strings::trim(parts[0]));
        pairs[id] = parts.size() > 1 ? std::string(strings::trim(parts[1])) : std::string();
    }
    return pairs;
}

CategoryData GetProgressionSaleCategoryData(std::string_view metric) {
    // Cuts at the first dot: "hero.x.y" gives the category "hero" and the metric "x.y".
    const std::size_t dot = metric.find('.');
    if (dot == std::string_view::npos)
        return {.category = std::string(metric), .category_metric = {}};
    return {.category = std::string(metric.substr(0, dot)), .category_metric = std::string(metric.substr(dot + 1))};
}

CriteriaMetric GetProgressionSaleCriteriaMetric(std::string_view metric) {
    CategoryData data = GetProgressionSaleCategoryData(metric);
    // Measured before the strings are moved out of data below.
    const double value = measure(data.category, data.category_metric);
    return {.category = std::move(data.category), .category_metric = std::move(data.category_metric), .value = value};
}

namespace {

bool isMet(const TextPairs& rule) {
    // An empty rule is met, and so is a value equal to the required one.
    for (const auto& [metric, required] : rule)
        if (GetProgressionSaleCriteriaMetric(metric).value < Value(required).number())
            return false;
    return true;
}

/// A chain whose opt-in sale cannot be bought yet cannot be activated, so none of its rewards is ready for it.
bool isChainLocked(const EmpireInAppSale& optin) {
    return optin.claim_status() == PROGRESSION_SALE_LOCKED && !isMet(ParseSaleTextPairs(optin.enable_rule()));
}

} // namespace

int UpdateProgressionSaleLockedClaimStatus(const TextPairs& rule, std::int64_t optinSaleId) {
    // The rule comes first: while it is unmet the sale stays locked, even if the chain is already
    // bought.
    if (!isMet(rule))
        return PROGRESSION_SALE_LOCKED;
    const Ref<EmpireInAppSale> optin = EmpireInAppSale::Get(optinSaleId);
    if (optin && optin->claim_status() == PROGRESSION_SALE_CLAIMED)
        return PROGRESSION_SALE_UNLOCKED;
    // An opt-in sale that cannot be found does not lock the reward: it is ready to claim.
    return optin && isChainLocked(*optin) ? PROGRESSION_SALE_LOCKED : PROGRESSION_SALE_READY_TO_CLAIM;
}

} // namespace veldrane::SaleFormatUtils
