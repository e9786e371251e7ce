#pragma once

#include "game/crafting/CraftDefinitions.h"

#include <array>

namespace veldrane {

/// What potions are made of: a vial and ingredients.
class BaseCraftCombinable : public Combinable {
public:
    static constexpr int VIAL_TYPE = 1;
    static constexpr int INGREDIENT_TYPE = 2;
    /// The potion categories in display order.
    static constexpr std::array<std::string_view, 5> FILTER_ORDER = {"attack", "health", "defense", "troop",
                                                                     "economic"};
    static bool HAS_SUB_CATEGORY(std::string_view category) { return category == "troop" || category == "economic"; }

    /// The category whose sub-categories hold that one, or nothing.
    static std::optional<std::string> GetParentCategory(std::string_view subCategory);
    /// Localised: the name with the quality as its level.
    static std::string GetName(std::string_view name, int quality);
    /// "CraftVial" for 1, "CraftIngredient" for 2, nothing else.
    static std::optional<std::string_view> GetClassByType(int type);

    /// The text key, not localised.
    std::string getName() const override { return text("name"_k); }
    std::vector<std::string> getCategories() const { return texts("categories"_k); }
    std::string getBackground() const { return text("bg_image"_k); }
    std::string getDescription() const { return text("description"_k); }
};

class CraftIngredient;

/// A kind of potion.
class CraftVial final : public StaticRecord<CraftVial, BaseCraftCombinable> {
public:
    static constexpr std::string_view REDUCTION_BONUS = "potion_coin_reduction";
    static constexpr std::string_view DURATION_INCREASE = "potion_duration_increase";
    static constexpr std::string_view MIN_RANGE_BONUS = "potion_min_range_bonus";
    static constexpr std::string_view MAX_RANGE_BONUS = "potion_max_range_bonus";

    /// What crafting a potion of that vial with those ingredients costs, after the reduction, rounded up.
    static CountMap GetCraftCosts(const Fields* vialLevel, const std::vector<Fields>& ingredientLevels);
    static double GetBoostedMinRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view stat);
    static double GetBoostedMaxRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view stat);

    std::string getOutputName() const { return text("output_name"_k); }
    double getOutputDuration() const { return number("output_duration"_k); }
    std::string getOutputImage() const { return text("output_image"_k); }
    std::string getOutputDescription() const { return text("output_description"_k); }
    /// Localised. The ingredient may be null.
    std::string getPotionName(const CraftIngredient* ingredient) const;
    int getOwnedIngredientSlots() const;
};

/// What goes into a potion.
class CraftIngredient final : public StaticRecord<CraftIngredient, BaseCraftCombinable> {
public:
    static constexpr std::string_view UNLOCK_BONUS = "unlock_ingredient_slot";
    static constexpr std::string_view MAX_INGREDIENT_SLOTS = "6";

    static int GetMaxIngredientSlots();
    static int GetOwnedIngredientSlots();

    /// A text key.
    std::string adjective() const { return text("adjective"_k); }
};

} // namespace veldrane
