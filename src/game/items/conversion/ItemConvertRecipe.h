/*
 * Declares the rows of the conversion stores, each offering a reward against costs and
 * requirements, and the bonus target that adjusts those costs. The static queries narrow a store
 * to categories, subcategories and lists of recipes, and the search functions take such lists, or
 * a store's name, and give the id of a recipe that can be acted on. On a single row, the plain
 * accessors read columns, while the check functions weigh the row against ingredients and slots
 * that the caller may pass in. Recipes travel as pointers to const records, so the lists do not
 * own them.
 */
#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

// Only a pointer to these types is used below, so a declaration is enough. Code that reads through
// Gear::recipe needs the full header.
class CraftRecipe;
class TaskScheduler;

/// An offer of a conversion store: costs and requirements for one reward.
class ItemConvertRecipe final : public StaticRecord<ItemConvertRecipe> {
public:
    static constexpr const char* STORE_ORACLE_TEMPLE = "oracle";
    static constexpr const char* STORE_CONVERT_LAB = "convert_lab";
    static constexpr const char* STORE_ARTIFICERS_SHOP = "artificers_shop";
    static constexpr const char* STORE_COMMANDERS_HALL = "commanders_hall";
    static constexpr const char* STORE_RUNECAST_HALL = "runecast_hall";
    static constexpr const char* STORE_TROOP_CONVERT = "troop_convert_hall";
    static constexpr const char* STORE_BARRACKS_CONVERT_HALL = "barracks_convert_hall";
    static constexpr const char* STORE_TROOP_PROMO_HALL = "troop_promo_hall";
    // The oracle, the convert lab and the artificers' shop are left out. The entries are views, so
    // comparing one with a store name compares characters and not addresses. A further troop store
    // needs a constant above and an entry here.
    static constexpr std::string_view TROOP_CONVERSION_STORES[] = {STORE_COMMANDERS_HALL, STORE_RUNECAST_HALL,
                                                                   STORE_TROOP_CONVERT, STORE_BARRACKS_CONVERT_HALL,
                                                                   STORE_TROOP_PROMO_HALL};

    using List = std::vector<const ItemConvertRecipe*>;
    using BySubCategory = std::map<std::string, List, std::less<>>;
    using ByCategory = std::map<std::string, BySubCategory, std::less<>>;
    using Ingredients = const Requirements::NonSyncedItems*;
    using Slots = const Requirements::SelectedSlots*;

    /// A store is listed once, at the first question about it, and again only with `overwrite`.
    struct Listing {
        /// The uids of the recipes to take; null for all.
        const std::set<std::string, std::less<>>* available;
        // Neither member has a default initialiser, because `Listing listing = {}` is a default
        // argument inside the enclosing class, where compilers reject a nested type that relies on
        // one. The empty braces still give null and false, which means all recipes and no repeated
        // listing.
        bool overwrite;
    };

    // As built, the definition is null and the count is 0, so test the definition before reading
    // through it.
    struct Reward {
        const StaticData* definition = nullptr;
        double count = 0;
        /// For crafting items only.
        std::optional<int> quality;
    };

    struct Gear {
        const CraftRecipe* recipe = nullptr;
        int quality = 0;
    };

    /// Text keys.
    struct Texts {
        std::string name;
        std::string description;
    };

    // The total starts at 0, so guard the division when turning this into a fraction.
    struct Progress {
        int met = 0;
        int total = 0;
    };

    // In display order, and empty for what is unknown.

    static std::vector<std::string> GetCategoryUIDs(std::string_view store, Listing listing = {});
    static std::vector<std::string> GetSubCategoryUIDs(std::string_view store, std::string_view category,
                                                       Listing listing = {});
    // With two names the result stays grouped by subcategory; the overload with three names gives
    // one flat list.
    static BySubCategory GetRecipes(std::string_view store, std::string_view category, Listing listing = {});
    static List GetRecipes(std::string_view store, std::string_view category, std::string_view subcategory,
                           Listing listing = {});
    static ByCategory GetAllRecipesForStore(std::string_view store);
    /// The ids of the buffs that the category's rewards start.
    static std::set<int> GetBuffsInStore(std::string_view store, std::string_view category);
    static double GetConvertSizeBonus();

    // The id of the first recipe that is actionable. With a scheduler, the search yields after each entry.

    static std::optional<int> GetFirstAvailableRecipeToConvertFrom(const List& recipes, Ingredients ingredients = {},
                                                                   TaskScheduler* scheduler = nullptr);
    // Accepts the grouped result of the two-name GetRecipes as it is.
    static std::optional<int> GetFirstAvailableRecipeToConvertFrom(const BySubCategory& recipes,
                                                                   Ingredients ingredients = {},
                                                                   TaskScheduler* scheduler = nullptr);
    // Test the returned optional itself and not the id inside it, since an id of 0 would read as
    // false.
    static std::optional<int> GetFirstAvailableRecipeToConvert(std::string_view store,
                                                               std::optional<std::string_view> category = {},
                                                               Ingredients ingredients = {},
                                                               TaskScheduler* scheduler = nullptr);

    // The text and map accessors return by value, so a string_view or iterator taken straight from
    // a call dangles once the statement ends. Keep the result in a variable first.
    std::string store() const { return text("store"_k); }
    std::string category_uid() const { return text("category_uid"_k); }
    std::string subcategory_uid() const { return text("subcategory_uid"_k); }
    double priority() const { return number("priority"_k); }
    CountMap reward() const { return counts("reward"_k); }
    // The costs as the row states them, before bonuses; getCostsWithBonuses gives the adjusted
    // ones.
    CountMap costs() const { return counts("costs"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
    double convert_duration() const { return number("convert_duration"_k); }

    Reward getRewardItem() const;
    Gear getRewardGear() const;
    std::optional<Texts> getRewardNameAndDescription() const;
    bool isRewardBuffActive() const;

    CountMap getCostsWithBonuses() const;
    RequirementResult checkRequirements() const;
    RequirementResult checkCosts(Ingredients ingredients = {}, Slots selected_slots = {}) const;
    RequirementResult checkCostsAndRequirements(Ingredients ingredients = {}, Slots selected_slots = {}) const;
    bool isConvertible(Ingredients ingredients = {}, Slots selected_slots = {}) const;
    // The buff test comes first and skips the cost check when it holds: a recipe whose costs are
    // fully covered is still not actionable while its reward's buff runs. No slots are passed on,
    // so isConvertible works with a null slot selection.
    bool isActionable(Ingredients ingredients = {}) const {
        return !isRewardBuffActive() && isConvertible(ingredients);
    }
    // Requirements stay out of the count unless asked for, so the default result speaks of costs
    // alone.
    Progress getCostProgression(Ingredients ingredients = {}, Slots selected_slots = {},
                                bool include_requirements = false) const;

private:
    std::pair<std::string, double> firstReward() const;
    // Takes the needs by value, so they can be changed during the check without touching the
    // caller's map.
    RequirementResult checkCostsWith(CountMap needs, Ingredients ingredients, Slots selected_slots) const;
};

/// How bonuses change what a recipe costs.
class ItemConvertRecipeItemCostTarget final : public StaticRecord<ItemConvertRecipeItemCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "item_convert_recipe_item_cost";

    static BonusParams GetParams(std::string_view resource, const ItemConvertRecipe& recipe);
    // Handles one resource per call, so a recipe with three costs takes three calls. The recipe is
    // named by uid here, while GetParams wants the record.
    static double ApplyDynamicBonuses(const BonusSource& city, double cost, std::string_view resource,
                                      std::string_view recipe_uid);
};

} // namespace veldrane
