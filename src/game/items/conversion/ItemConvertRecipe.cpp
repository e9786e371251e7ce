/*
 * Groups the conversion recipes by store, category and sub-category, tells what a recipe gives,
 * and checks whether the player can pay for it. The groups are collected from all recipes when a
 * store is first asked for and then kept in a shared cache, as are the buffs of each category. The
 * cost checks share one path: bonuses are applied to the costs, currencies are separated from
 * items, and the result goes to the requirement check. The searches for a convertible recipe walk
 * the same cached groups and can yield to a scheduler on the way.
 */
#include "game/items/conversion/ItemConvertRecipe.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/MercPromotionCostTarget.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

namespace {

using Recipe = ItemConvertRecipe;

constexpr std::string_view ITEM_CRAFT_CLASSNAMES[] = {"CraftCore", "CraftPiece", "CraftGem", "CraftBanner",
                                                      "CraftResource"};
constexpr std::string_view kPlainRewardClasses[] = {"FavorItem", "ProfileImages", "ProfileImageAdornments", "Unit"};
// Stands for a group without a row or without a priority, which puts it behind those with a lower
// number.
constexpr double kLastPriority = 10000;

// Shared cache: `recipes` is keyed by store, `buffs` by the pair of store and category. Both are
// filled on demand.
struct ConversionStores {
    std::map<std::string, Recipe::ByCategory, std::less<>> recipes;
    std::map<std::pair<std::string, std::string>, std::set<int>> buffs;
};

bool isAmong(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::count(names, name) > 0;
}

// A favor item that is a buff counts only if its buff can be found; other favor items always do.
// Anything else must be a crafting part or the uid of a gear recipe.
bool isRewardAvailable(std::string_view uid) {
    if (const FavorItem* item = FavorItem::GetByUID(uid))
        return !item->isBuff() || item->getBuff();
    return isAmong(ITEM_CRAFT_CLASSNAMES, StaticData::GetClassnameByUid(uid)) || CraftRecipe::GetByUID(uid);
}

// The artificers' shop and the troop stores list their recipes whatever the reward. Elsewhere one
// unavailable reward entry hides the whole recipe.
bool isEnabled(const Recipe& recipe) {
    if (recipe.store() == Recipe::STORE_ARTIFICERS_SHOP || isAmong(Recipe::TROOP_CONVERSION_STORES, recipe.store()))
        return true;
    return std::ranges::all_of(recipe.reward(), [](const auto& entry) { return isRewardAvailable(entry.first); });
}

// With highest first, recipes with a positive priority lead in descending order and the rest
// follow in ascending order: 5, 0, 9 become 9, 5, 0. Otherwise the order is 0, 5, 9. The id breaks
// ties, so the order does not depend on how the recipes were collected.
void sortRecipes(Recipe::List& recipes) {
    const bool highestFirst = GameFeatureProvince::isActive("PrioritySortingFeature") && Craft::getPriorityOrder() > 0;
    sortBy(recipes, [&](const Recipe* recipe) {
        const bool promoted = highestFirst && recipe->priority() > 0;
        return std::tuple(!promoted, promoted ? -recipe->priority() : recipe->priority(), recipe->id());
    });
}

// Categories and sub-categories arise only from recipes that pass the filters, so no group is ever
// empty.
Recipe::ByCategory collect(std::string_view store, Recipe::Listing listing) {
    const bool byPlainNames = store == Recipe::STORE_ARTIFICERS_SHOP;
    Recipe::ByCategory categories;
    for (const Recipe* recipe : Recipe::GetAll()) {
        if (recipe->store() != store || !isEnabled(*recipe))
            continue;
        // Without a set of available uids no recipe is left out here.
        if (listing.available && !listing.available->contains(recipe->uid()))
            continue;
        Recipe::BySubCategory& category =
            categories[byPlainNames ? recipe->text("category"_k) : recipe->category_uid()];
        category[byPlainNames ? recipe->text("subcategory"_k) : recipe->subcategory_uid()].push_back(recipe);
    }
    for (auto& [category, subCategories] : categories) {
        for (auto& [subCategory, recipes] : subCategories)
            sortRecipes(recipes);
    }
    return categories;
}

// An existing entry is returned as it is, so a different `available` set takes effect only
// together with `overwrite`. The reference points into the cache, and a later overwrite changes
// what it refers to.
const Recipe::ByCategory& listed(std::string_view store, Recipe::Listing listing) {
    const auto [entry, isNew] = Runtime::get<ConversionStores>().recipes.try_emplace(std::string(store));
    if (isNew || listing.overwrite)
        entry->second = collect(store, listing);
    return entry->second;
}

// Returns a copy, and an empty value for an unknown key without adding that key to the map, which
// matters because the map is often the cache itself.
template <class Map> typename Map::mapped_type entryOrEmpty(const Map& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

// Lower priorities come first. The sheet must exist, though a key need not have a row in it.
template <class Map> std::vector<std::string> keysByPriority(const Map& groups, std::string_view sheet) {
    std::vector<std::string> keys;
    for (const auto& group : groups)
        keys.push_back(group.first);
    sortBy(keys, [&](const std::string& key) {
        const StaticData* definition = StaticData::FindClass(sheet)->GetByUID(key);
        return definition ? definition->number("priority"_k, kLastPriority) : kLastPriority;
    });
    return keys;
}

} // namespace

std::vector<std::string> Recipe::GetCategoryUIDs(std::string_view store, Listing listing) {
    return keysByPriority(listed(store, listing), "ItemConvertRecipeCategory");
}

std::vector<std::string> Recipe::GetSubCategoryUIDs(std::string_view store, std::string_view category,
                                                    Listing listing) {
    return keysByPriority(GetRecipes(store, category, listing), "ItemConvertRecipeSubCategory");
}

Recipe::BySubCategory Recipe::GetRecipes(std::string_view store, std::string_view category, Listing listing) {
    return entryOrEmpty(listed(store, listing), category);
}

Recipe::List Recipe::GetRecipes(std::string_view store, std::string_view category, std::string_view subcategory,
                                Listing listing) {
    return entryOrEmpty(GetRecipes(store, category, listing), subcategory);
}

// The copy keeps a walk that yields to the scheduler independent of a listing that is overwritten
// in the meantime.
Recipe::ByCategory Recipe::GetAllRecipesForStore(std::string_view store) {
    return listed(store, {});
}

std::set<int> Recipe::GetBuffsInStore(std::string_view store, std::string_view category) {
    // The entry is made before it is filled, so a category without buffs is remembered as an empty
    // set and not searched again.
    const auto [entry, isNew] =
        Runtime::get<ConversionStores>().buffs.try_emplace({std::string(store), std::string(category)});
    if (!isNew)
        return entry->second;
    for (const auto& [subCategory, recipes] : GetRecipes(store, category)) {
        for (const Recipe* recipe : recipes) {
            // Goes through all reward entries, unlike `firstReward`. The set keeps a buff once
            // even if several recipes give it.
            for (const auto& [uid, count] : recipe->reward()) {
                if (const FavorItem* item = FavorItem::GetByUID(uid); item && item->getBuff())
                    entry->second.insert(item->getBuff()->id());
            }
        }
    }
    return entry->second;
}

double Recipe::GetConvertSizeBonus() {
    return City::current()->getHeroBonus("convert_size");
}

std::optional<int> Recipe::GetFirstAvailableRecipeToConvertFrom(const List& recipes, Ingredients ingredients,
                                                                TaskScheduler* scheduler) {
    // Replaces a null `ingredients`, so that `isActionable` is given an empty set of parts instead
    // of a null pointer.
    const Requirements::NonSyncedItems none;
    for (const Recipe* recipe : recipes) {
        if (recipe->isActionable(ingredients ? ingredients : &none))
            return recipe->id();
        if (scheduler)
            scheduler->yield();
    }
    return std::nullopt;
}

// The scheduler gets its turn between sub-categories; each list is searched in one go.
std::optional<int> Recipe::GetFirstAvailableRecipeToConvertFrom(const BySubCategory& recipes, Ingredients ingredients,
                                                                TaskScheduler* scheduler) {
    for (const auto& [subCategory, list] : recipes) {
        if (const std::optional<int> id = GetFirstAvailableRecipeToConvertFrom(list, ingredients))
            return id;
        if (scheduler)
            scheduler->yield();
    }
    return std::nullopt;
}

// First means first in the order of the group maps, not in the order of the tabs, which are sorted
// by priority. Within a sub-category the sorted order of the list decides. An unknown store or
// category gives no result.
std::optional<int> Recipe::GetFirstAvailableRecipeToConvert(std::string_view store,
                                                            std::optional<std::string_view> category,
                                                            Ingredients ingredients, TaskScheduler* scheduler) {
    if (category)
        return GetFirstAvailableRecipeToConvertFrom(GetRecipes(store, *category), ingredients);
    for (const auto& [name, subCategories] : GetAllRecipesForStore(store)) {
        if (const std::optional<int> id = GetFirstAvailableRecipeToConvertFrom(subCategories, ingredients, scheduler))
            return id;
    }
    return std::nullopt;
}

// Returns on the first pass of the loop, so further entries are ignored; a recipe without a reward
// gives an empty uid and 0.
std::pair<std::string, double> Recipe::firstReward() const {
    const Value entries = field("reward"_k);
    for (const auto& [uid, number] : entries.fields())
        return {uid, number.number()};
    return {};
}

// Reads the reward's number as a count, while `getRewardGear` reads the same number as a quality:
// with 4, an item is given four times, but gear once at quality 4. A null definition tells the
// caller to try the gear.
Recipe::Reward Recipe::getRewardItem() const {
    const auto [uid, count] = firstReward();
    const StaticData* definition = FetchByUID(uid);
    if (definition && isAmong(kPlainRewardClasses, definition->classname()))
        return {definition, count};
    // Gems are reported with quality 1 whatever their definition says; other parts use their own
    // quality, or 1 if they have none.
    if (definition && isAmong(ITEM_CRAFT_CLASSNAMES, definition->classname()))
        return {definition, count, definition->as<CraftGem>() ? 1 : definition->integer("quality"_k, 1)};
    return {.count = count};
}

// The recipe is null when the reward is no gear, so callers ask `getRewardItem` first or test the
// pointer.
Recipe::Gear Recipe::getRewardGear() const {
    const auto [uid, quality] = firstReward();
    return {CraftRecipe::GetByUID(uid), toInt(quality)};
}

// Gear takes its name from what its recipe puts out, and its description from another field than
// items do. Nothing is returned if the first reward entry is neither.
std::optional<Recipe::Texts> Recipe::getRewardNameAndDescription() const {
    if (const StaticData* item = getRewardItem().definition)
        return Texts{item->text("name"_k), item->text("description"_k)};
    if (const CraftRecipe* gear = getRewardGear().recipe)
        return Texts{gear->output(), gear->text("desc"_k)};
    return std::nullopt;
}

// False for gear and for items without a buff, since both leave the uid empty.
bool Recipe::isRewardBuffActive() const {
    const StaticData* item = getRewardItem().definition;
    const std::optional<std::string> buff = item ? item->nonEmptyText("buff_uid"_k) : std::nullopt;
    return buff && Buff::HasActiveBuff(*buff);
}

// Works on a copy, so the recipe's own costs stay unchanged. The second target starts from the
// result of the first: if 100 becomes 90 and the second halves it, the cost is 45.
CountMap Recipe::getCostsWithBonuses() const {
    const Ref<City> city = City::current();
    CountMap adjusted = costs();
    for (auto& [resource, cost] : adjusted) {
        cost = ItemConvertRecipeItemCostTarget::ApplyDynamicBonuses(*city, cost, resource, uid());
        cost = MercPromotionCostTarget::ApplyDynamicBonuses(*city, cost, resource, uid());
    }
    return adjusted;
}

// An item that is both required and spent is checked once against the larger number, not the sum:
// a requirement of 5 and a cost of 3 need 5, a cost of 8 needs 8. Currencies are kept apart in
// `resources` and are not merged with the needs. `needs` is taken by value because it is changed
// here.
RequirementResult Recipe::checkCostsWith(CountMap needs, Ingredients ingredients, Slots selected_slots) const {
    CountMap resources;
    for (const auto& [uid, cost] : getCostsWithBonuses()) {
        if (Currency::GetByUID(uid))
            resources[uid] = cost;
        else
            needs[uid] = std::max(needs[uid], cost);
    }
    return Requirements::CheckResourceCostsAndRequirements(resources, needs, ingredients, selected_slots);
}

// Leaves out costs and ingredients, so it tells only whether the recipe's conditions are met.
RequirementResult Recipe::checkRequirements() const {
    return Requirements::CheckResourceCostsAndRequirements({}, requirements());
}

RequirementResult Recipe::checkCosts(Ingredients ingredients, Slots selected_slots) const {
    return checkCostsWith({}, ingredients, selected_slots);
}

// The requirements are the starting needs into which the costs are merged.
RequirementResult Recipe::checkCostsAndRequirements(Ingredients ingredients, Slots selected_slots) const {
    return checkCostsWith(requirements(), ingredients, selected_slots);
}

bool Recipe::isConvertible(Ingredients ingredients, Slots selected_slots) const {
    return checkCostsAndRequirements(ingredients, selected_slots).passed();
}

// Counts the resolved rows of the check, where an item that is both cost and requirement makes up
// one entry. With three of four rows passed, `met` is 3 and `total` is 4.
Recipe::Progress Recipe::getCostProgression(Ingredients ingredients, Slots selected_slots,
                                            bool include_requirements) const {
    Progress progress;
    const CountMap needs = include_requirements ? requirements() : CountMap();
    for (const auto& [key, row] : checkCostsWith(needs, ingredients, selected_slots).resolved) {
        ++progress.total;
        progress.met += row.passed;
    }
    return progress;
}

// Describes the recipe and the resource to the bonus system, so that a bonus can be limited to a
// store, a category, a single recipe or a resource.
BonusParams ItemConvertRecipeItemCostTarget::GetParams(std::string_view resource, const Recipe& recipe) {
    BonusParams params{{"store", recipe.store()},
                       {"category_uid", recipe.category_uid()},
                       {"subcategory_uid", recipe.subcategory_uid()},
                       {"recipe_uid", recipe.uid()}};
    UlvNamedBonusUtils::AddResourceParam(params, resource);
    return params;
}

// The reduced cost is rounded up to a whole number, so 22.5 is charged as 23. For an unknown
// recipe uid the cost comes back as it was, without rounding.
double ItemConvertRecipeItemCostTarget::ApplyDynamicBonuses(const BonusSource& city, double cost,
                                                            std::string_view resource, std::string_view recipe_uid) {
    const Recipe* recipe = Recipe::GetByUID(recipe_uid);
    return recipe ? RoundUp(NamedBonus::ApplyDynamicBonuses(city, cost, kTarget, GetParams(resource, *recipe))) : cost;
}

} // namespace veldrane
