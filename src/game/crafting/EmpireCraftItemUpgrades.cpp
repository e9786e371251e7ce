/*
 * Works out which upgrades a piece of crafted gear can take, what each step costs and gives, and
 * how many steps can be bought at once. Everything is computed on demand from the item's record,
 * its static definition and the current city's bonuses; nothing here changes the item. Yes-or-no
 * checks come first, then the price and benefit lookups, and the two batch calculations combine
 * both, one step at a time. A definition is either a core or a recipe, so small local helpers hide
 * that split from most of the methods.
 */
#include "base/Log.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftImprovable.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/Enchantable.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// Without a current city the bonus is 0, so price reductions vanish and batch upgrades, which need
// an allowance of at least 1, are off.
double heroBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

double cityBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getCityBonus(uid) : 0;
}

// The ceiling for quality steps: targets are clamped to it or refused above it.
int legendary() {
    return CraftItemQuality::getLegendaryQualityValue();
}

// Null when there is no definition, or when it is neither a core nor a recipe. Callers also use
// null to mean that the item has no quality steps at this quality, which sends them to the star
// path.
const CraftImprovableQuality* improvableQuality(const StaticData* definition, int quality) {
    if (!definition)
        return nullptr;
    if (const CraftCore* core = definition->as<CraftCore>())
        return core->getCraftImprovableQuality(quality);
    if (const CraftRecipe* recipe = definition->as<CraftRecipe>())
        return recipe->getCraftImprovableQuality(quality);
    return nullptr;
}

const CraftImprovableStar* improvableStar(const StaticData* definition, int quality) {
    if (!definition)
        return nullptr;
    if (const CraftCore* core = definition->as<CraftCore>())
        return core->getCraftImprovableStar(quality);
    if (const CraftRecipe* recipe = definition->as<CraftRecipe>())
        return recipe->getCraftImprovableStar(quality);
    return nullptr;
}

CountMap improvementBenefits(const StaticData* definition, int quality, int starLevel) {
    if (!definition)
        return {};
    if (const CraftCore* core = definition->as<CraftCore>())
        return core->getImprovementBenefits(quality, starLevel);
    if (const CraftRecipe* recipe = definition->as<CraftRecipe>())
        return recipe->getImprovementBenefits(quality, starLevel);
    return {};
}

std::optional<std::string> backgroundOf(const StaticData* definition, int quality) {
    if (!definition)
        return std::nullopt;
    if (const CraftCore* core = definition->as<CraftCore>())
        return core->getBackgroundImage(quality);
    if (const CraftRecipe* recipe = definition->as<CraftRecipe>())
        return recipe->getBackgroundImage(quality);
    return std::nullopt;
}

// Merges by maximum instead of by sum, because a requirement is a threshold to meet, not something
// spent. Totals of {a: 5} merged with {a: 3, b: 2} become {a: 5, b: 2}.
void keepLarger(CountMap& totals, const CountMap& more) {
    for (const auto& [uid, amount] : more)
        totals[uid] = std::max(totals[uid], amount);
}

bool fails(const RequirementResult& result) {
    return result.failure.has_value();
}

} // namespace

// Eligibility

bool EmpireCraftItem::isAvailableForUpgrade(bool checkQuality) const {
    // Gear that will break, or that sits on an unavailable hero, is refused whatever its quality.
    if (isSelfDestructing() || isEquippedToUnavailableHero())
        return false;
    return !checkQuality || isMaxQuality();
}

// Enchanting requires maximum quality. After that a core names one enchantable for all its
// qualities, while a recipe holds one per quality, where an empty text counts as none.
bool EmpireCraftItem::isEnchantable() const {
    if (!isAvailableForUpgrade(true))
        return false;
    const StaticData* definition = getDefinition();
    if (!definition)
        return false;
    if (const CraftCore* core = definition->as<CraftCore>())
        return core->nonEmptyText("enchantable_uid"_k).has_value();
    const Value uid = definition->as<CraftRecipe>()->byQuality("enchantable_uids"_k, quality());
    return uid.isText() && !uid.view().empty();
}

bool EmpireCraftItem::canImproveQuality(std::optional<int> quality) const {
    // Accepts a hypothetical quality so that the batch calculation can test later steps while the
    // record still holds the present one.
    const int at = quality.value_or(this->quality());
    return at < legendary() && improvableQuality(getDefinition(), at);
}

bool EmpireCraftItem::isQualityReachable(int targetQuality) const {
    // The step table is looked up by the item's present quality, not by the target.
    const CraftImprovableQuality* steps = improvableQuality(getDefinition(), quality());
    return steps && targetQuality <= legendary() && steps->hasStepTo(targetQuality);
}

bool EmpireCraftItem::canImproveStarLevel(std::optional<int> quality, std::optional<int> starLevel) const {
    const CraftImprovableStar* stars = improvableStar(getDefinition(), quality.value_or(this->quality()));
    return stars && stars->starCount() > starLevel.value_or(getStarLevel());
}

bool EmpireCraftItem::canImprove() const {
    // Maximum quality is not demanded here, since raising the quality is itself one of the
    // improvements.
    if (!isAvailableForUpgrade(false))
        return false;
    return (canImproveQuality() && isQualityReachable(quality() + 1)) || canImproveStarLevel();
}

bool EmpireCraftItem::canEngineer(std::optional<int> quality) const {
    // A quality passed in replaces only the threshold test; isEnchantable still reads the item's
    // own quality.
    return quality.value_or(this->quality()) >= legendary() && isEnchantable();
}

bool EmpireCraftItem::isDisenchantable(bool skipHeroCheck) const {
    // Quality must be at least 1, which rules out slots without a finished item (-1) as well as
    // quality 0.
    if (quality() < 1 || isSelfDestructing() || isUnique())
        return false;
    return skipHeroCheck || !isEquippedToUnavailableHero();
}

std::vector<Ref<EmpireCraftItem>> EmpireCraftItem::GetAllForGroup(std::string_view group) {
    std::vector<Ref<EmpireCraftItem>> items = GetAll();
    std::function<bool(const EmpireCraftItem&)> keep;
    if (group == Craft::kEnchantment)
        keep = [](const EmpireCraftItem& item) { return item.isEnchantable(); };
    else if (group == Craft::kDisenchantment)
        keep = [](const EmpireCraftItem& item) { return item.isDisenchantable(false); };
    else if (group == Craft::kImprove)
        keep = [](const EmpireCraftItem& item) { return item.canImprove(); };
    else if (group == Craft::kEngineer)
        keep = [](const EmpireCraftItem& item) { return item.canEngineer(); };
    // For an unknown group the function stays empty. This test then leaves the list unfiltered,
    // and calling an empty std::function would throw.
    if (keep)
        std::erase_if(items, [&keep](const Ref<EmpireCraftItem>& item) { return !keep(*item); });
    return items;
}

// Improvement

CountMap EmpireCraftItem::getCostsForQuality(Key field, int quality) const {
    // The price of a step is stored under the quality it leads to: going from 2 to 3 reads the
    // step to 3. hasStepTo has to be asked before stepTo is read.
    const CraftImprovableQuality* steps = improvableQuality(getDefinition(), quality);
    if (quality >= legendary() || !steps || !steps->hasStepTo(quality + 1))
        return {};
    return steps->stepTo(quality + 1).counts(field);
}

CountMap EmpireCraftItem::getCostsForStarLevel(Key field, int quality, int starLevel) const {
    const CraftImprovableStar* stars = improvableStar(getDefinition(), quality);
    // Prices sit on the star being bought, so an item with 2 stars reads star 3. Past the last
    // star, or without a star table, the price is empty.
    const Fields next = stars ? stars->star(starLevel + 1) : Fields();
    return next.exists() ? next.counts(field) : CountMap();
}

CountMap EmpireCraftItem::getCosts(Key field) const {
    // A quality table takes precedence; star prices are used only when the present quality has
    // none.
    if (improvableQuality(getDefinition(), quality()))
        return getCostsForQuality(field, quality());
    return getCostsForStarLevel(field, quality(), getStarLevel());
}

CountMap EmpireCraftItem::getImprovementRequirements() const {
    // Where a uid is both an item cost and a requirement, the requirement's amount stands.
    CountMap merged = getCosts("item_costs"_k);
    for (const auto& [uid, amount] : getCosts("requirements"_k))
        merged[uid] = amount;
    return merged;
}

CountMap EmpireCraftItem::getImprovementBenefits() const {
    return improvementBenefits(getDefinition(), quality(), getStarLevel());
}

std::map<int, CountMap> EmpireCraftItem::getAllImprovementBenefitLevels() const {
    std::map<int, CountMap> levels;
    if (const CraftImprovableStar* stars = improvableStar(getDefinition(), quality())) {
        // Keys start at 1, so the unstarred state has no entry.
        for (int level = 1; level <= stars->starCount(); ++level)
            levels[level] = stars->benefitsAt(level);
    }
    return levels;
}

CountMap EmpireCraftItem::getNextBenefits(int step) const {
    if (step < 1) {
        log::error("Error happened. quality_enhanced should be no less than 1 for next level");
        return {};
    }
    if (isMaxQuality())
        return _benefits;
    // Steps past the top are clamped, unlike in getNextImprovementBenefits, which refuses them. If
    // legendary were 5, quality 4 with a step of 3 would show quality 5.
    const int target = std::min(quality() + step, legendary());
    const StaticData* definition = getDefinition();
    if (const CraftCore* core = definition ? definition->as<CraftCore>() : nullptr) {
        // A core's stats come as a range, and the preview shows its lower end.
        const StaticData* variant = core->getQuality(target);
        return variant ? variant->counts("benefits_min"_k) : CountMap();
    }
    const CraftRecipe* recipe = definition ? definition->as<CraftRecipe>() : nullptr;
    return recipe ? recipe->getBenefits(target) : CountMap();
}

CountMap EmpireCraftItem::getNextImprovementBenefits(int step) const {
    if (step < 1) {
        log::error("level_increased needs to be at least 1");
        return {};
    }
    // The meaning of the step depends on the item: at maximum quality it counts stars, below that
    // it counts qualities and the star level is carried over unchanged.
    if (isMaxQuality()) {
        const int target = getStarLevel() + step;
        const CraftImprovableStar* stars = improvableStar(getDefinition(), quality());
        if (!stars || stars->starCount() < target) {
            log::error("target star level not available, target_star_level = %s", target);
            return {};
        }
        return improvementBenefits(getDefinition(), quality(), target);
    }
    if (quality() + step > legendary()) {
        log::error("target quality not available, target quality = %s", quality() + step);
        return {};
    }
    return improvementBenefits(getDefinition(), quality() + step, getStarLevel());
}

std::optional<std::string> EmpireCraftItem::getNextBackground(int step) const {
    return backgroundOf(getDefinition(), std::min(quality() + step, legendary()));
}

double EmpireCraftItem::GetMaxMultiImprovementLevelUp() {
    return heroBonus(kMultiImprovementBonus);
}

EmpireCraftItem::MultiLevel EmpireCraftItem::getMaxAvailableImprovementInfo() const {
    // The cast drops fractions: a bonus of 2.9 allows 2 steps, and anything under 1 turns batch
    // improvement off.
    const int allowance = static_cast<int>(GetMaxMultiImprovementLevelUp());
    if (allowance < 1)
        return {};
    // Chosen once for the whole run, so a batch climbs either qualities or stars and does not pass
    // from one to the other.
    const bool byQuality = improvableQuality(getDefinition(), quality()) != nullptr;
    int start = 0;
    int target = 0;
    if (byQuality) {
        start = quality();
        target = std::min(quality() + allowance, legendary());
    } else {
        const CraftImprovableStar* stars = improvableStar(getDefinition(), quality());
        if (!stars)
            return {};
        start = getStarLevel();
        target = std::min(getStarLevel() + allowance, stars->starCount());
    }
    MultiLevel totals;
    // Totals up to the last step that passed its checks, kept because the running totals already
    // contain the step being tested.
    MultiLevel passed;
    for (int at = start; at < target; ++at) {
        const auto price = [&](Key field) {
            return byQuality ? getCostsForQuality(field, at) : getCostsForStarLevel(field, quality(), at);
        };
        Counts::accumulate(totals.resources, price("rss_costs"_k));
        Counts::accumulate(totals.items, price("item_costs"_k));
        keepLarger(totals.items, price("requirements"_k));
        const bool valid = byQuality ? canImproveQuality(at) : canImproveStarLevel(quality(), at);
        // The check is made on the summed price, since steps that are affordable one by one may
        // not be affordable together.
        if (!valid || fails(Requirements::CheckResourceCostsAndRequirements(totals.resources, totals.items))) {
            // Starting at quality 1 with a failure at 3, the steps from 1 and 2 have passed, so
            // the answer is 2 steps at the price of those two.
            if (at > start)
                return {.steps = at - start, .items = passed.items, .resources = passed.resources};
            // When the very first step fails, its price is still returned, so the caller can tell
            // what one step would take.
            return {.steps = std::nullopt, .items = totals.items, .resources = totals.resources};
        }
        passed = totals;
    }
    return {.steps = target - start, .items = totals.items, .resources = totals.resources};
}

// Enchanting

std::string_view EmpireCraftItem::getEnchantLevelBonusUid() const {
    return isCore() ? kCoreEnchantLevelBonus : kRecipeEnchantLevelBonus;
}

double EmpireCraftItem::getEnchantLevelBonus() const {
    // The two bonuses do not add up; the larger one counts. With 5 and 3 the level cap is 5.
    return std::max(cityBonus(getEnchantLevelBonusUid()), cityBonus(kRecipeEngineeringLevelBonus));
}

bool EmpireCraftItem::canEnchantToNextLevel(int step) const {
    if (step < 1) {
        log::error("Error happened. next level should be at least 1 larger than current");
        return false;
    }
    // With a bonus of 10 and an item at level 8, a step of 2 is allowed and a step of 3 is not.
    return getEnchantLevelBonus() >= getEnchantmentLevel() + step;
}

// The ceiling with the building at its best, not what the city's bonus permits now;
// canEnchantToNextLevel tests the latter. The building's best value across its levels is capped by
// the highest level of the enchantable itself.
int EmpireCraftItem::getHighestEnchantableLevel() const {
    const Enchantable* enchantable = GetEnchantable();
    if (!enchantable)
        return 0;
    double hall = 0;
    const int levels = Building::GetMaxLevel(kEnchantBuildingUid);
    for (int level = 1; level <= levels; ++level) {
        const CountMap benefit = Building::GetLevel(kEnchantBuildingUid, level).counts("benefit"_k);
        for (const std::string_view uid : {getEnchantLevelBonusUid(), kRecipeEngineeringLevelBonus}) {
            if (const auto found = benefit.find(uid); found != benefit.end())
                hall = std::max(hall, found->second);
        }
    }
    return std::min(enchantable->getHighestEnchantableLevel(), static_cast<int>(hall));
}

CountMap EmpireCraftItem::getEnchantableLevelCost(int level) const {
    const Enchantable* enchantable = GetEnchantable();
    const Fields row = enchantable ? enchantable->level(level) : Fields();
    if (!row.exists())
        return {};
    const double general = heroBonus(kEnchantBonus);
    const double essence = heroBonus(isCore() ? kFlatCoreEssenceReductionBonus : kFlatPermanentEssenceReductionBonus);
    CountMap prices;
    for (auto [uid, amount] : row.counts("cost"_k)) {
        const EnchantableCostReduction* reduction = EnchantableCostReduction::GetByEnchantUid(uid);
        if (reduction && heroBonus(reduction->bonus_uid()) > 0) {
            // A cost with its own active reduction takes only that one: it skips the essence and
            // general reductions and is not rounded. An amount of 100 with a reduction of 0.25
            // costs 75.
            prices[uid] = std::max(0.0, amount * (1 - reduction->cost_reduction()));
            continue;
        }
        if (uid == FavorItemConstants::kEssence)
            amount = std::max(0.0, amount * (1 - essence));
        // The general bonus divides, so a positive one shrinks the price without making it
        // negative. For essence it applies after the essence cut: 100 with an essence bonus of 0.1
        // becomes 90, and a general bonus of 0.5 then gives 60. Fractions are rounded down.
        prices[uid] = std::floor(amount / (1 + general));
    }
    return prices;
}

double EmpireCraftItem::GetMaxMultiEnchantLevelUp() {
    return heroBonus(kMultiEnchantBonus);
}

EmpireCraftItem::MultiLevel EmpireCraftItem::getMaxAvailableEnchantableLevelUpAndCosts() const {
    const int allowance = static_cast<int>(GetMaxMultiEnchantLevelUp());
    if (allowance < 1)
        return {};
    const int start = getEnchantmentLevel();
    const int target = std::min(start + allowance, getHighestEnchantableLevel());
    CountMap totals;
    CountMap passed;
    for (int at = start; at < target; ++at) {
        Counts::accumulate(totals, getEnchantableLevelCost(at + 1));
        // The step is counted from the item's real level, as the record does not move during the
        // loop. From level 4, the pass with at = 6 prices level 7 and asks for a step of 3.
        const bool valid = canEnchantToNextLevel(at + 1 - start);
        // All enchanting costs are checked as items; the resource side is passed empty.
        if (!valid || fails(Requirements::CheckResourceCostsAndRequirements({}, totals))) {
            if (at > start)
                return {.steps = at - start, .items = passed};
            return {.steps = std::nullopt, .items = totals};
        }
        passed = totals;
    }
    return {.steps = target - start, .items = totals};
}

std::string EmpireCraftItem::getNextEnchantmentLevelImage(int step) const {
    if (step < 1) {
        log::error("Next level should be at least one larger than current level");
        // A bad step is logged and treated as 1, so the caller still gets an image.
        step = 1;
    }
    return getEnchantmentImageByLevel(std::min(getEnchantmentLevel() + step, getHighestEnchantableLevel()));
}

// Disenchanting

double EmpireCraftItem::getBaseDisenchantValue() const {
    const StaticData* definition = getDefinition();
    if (!definition)
        return 0;
    if (isCore()) {
        // A core without a base value of its own is worth 0, and its pieces are then not counted
        // either.
        if (!definition->has("disenchant_base"_k))
            return 0;
        double value = definition->number("disenchant_base"_k);
        // Each piece adds its own base: a core of 10 with pieces of 3 and 4 gives 17.
        for (const CraftPiece* piece : getPieces())
            value += piece->number("disenchant_base"_k);
        return value;
    }
    const CraftRecipe* recipe = definition->as<CraftRecipe>();
    return recipe ? recipe->byQuality("disenchant_bases"_k, quality()).number() : 0;
}

double EmpireCraftItem::getDisenchantBonus() {
    return heroBonus(kDisenchantBonus);
}

double EmpireCraftItem::getDisenchantBonusEfficiency() {
    return heroBonus(kDisenchantBonusEfficiency);
}

} // namespace veldrane
