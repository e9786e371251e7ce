/*
 * Works out what a potion costs, what it is called, how far its stat ranges reach and how many
 * ingredients fit in it. Costs are summed over the vial level and the ingredient levels, then
 * changed by a bonus read from the current city. The range methods only choose the bonus name and
 * leave the arithmetic to CraftUtils. Both slot counts are held under the same limit from the
 * CRAFTING constants.
 */
#include "game/crafting/CraftVial.h"

#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftUtils.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <algorithm>

namespace veldrane {

std::optional<std::string> BaseCraftCombinable::GetParentCategory(std::string_view subCategory) {
    for (const auto& [category, subCategories] : Craft::has_subcategory_categories()) {
        if (std::ranges::find(subCategories, subCategory) != subCategories.end())
            return std::string(category);
    }
    return std::nullopt;
}

std::string BaseCraftCombinable::GetName(std::string_view name, int quality) {
    return localize("item_name_level", {{"item_name", localize(name)}, {"level", quality}});
}

std::optional<std::string_view> BaseCraftCombinable::GetClassByType(int type) {
    if (type == VIAL_TYPE)
        return "CraftVial";
    if (type == INGREDIENT_TYPE)
        return "CraftIngredient";
    return std::nullopt;
}

// A null vial level adds nothing, so the total then holds the ingredients alone.
CountMap CraftVial::GetCraftCosts(const Fields* vialLevel, const std::vector<Fields>& ingredientLevels) {
    CountMap total = vialLevel ? vialLevel->counts("crafting_rss_costs"_k) : CountMap();
    for (const Fields& ingredient : ingredientLevels)
        Counts::accumulate(total, ingredient.counts("crafting_rss_costs"_k));
    const Ref<City> city = City::current();
    const double factor =
        BonusModel::CombineAdditiveMultiplicative(0, city ? city->getHeroBonus(REDUCTION_BONUS) : 0, 0);
    // The factor is applied after summing, so each resource is rounded once: parts of 5 and 6 at a
    // factor of 0.9 give 9.9 and so 10, while rounding each part would give 5 + 6 = 11.
    for (auto& [uid, amount] : total)
        amount = BonusCalculator::RoundUp(amount * factor);
    return total;
}

double CraftVial::GetBoostedMinRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view stat) {
    return CraftUtils::GetBoostedMinRange(minBenefits, maxBenefits, MIN_RANGE_BONUS, stat);
}

double CraftVial::GetBoostedMaxRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view stat) {
    return CraftUtils::GetBoostedMaxRange(minBenefits, maxBenefits, MAX_RANGE_BONUS, stat);
}

std::string CraftVial::getPotionName(const CraftIngredient* ingredient) const {
    const Value output = field("output_name"_k);
    return localize("empirecraftitem_name", {{"adjective", ingredient ? localize(ingredient->adjective()) : ""},
                                             {"output_name", output.isText() ? localize(output) : ""}});
}

int CraftVial::getOwnedIngredientSlots() const {
    return std::min(CraftIngredient::GetMaxIngredientSlots(), integer("input_limit"_k));
}

int CraftIngredient::GetMaxIngredientSlots() {
    return static_cast<int>(SheetConstants::GetNumber("CRAFTING", "MAX_INGREDIENT_SLOTS", 6));
}

// Without a current city no slot is unlocked. The cast drops a fraction: with a limit of 6, a
// bonus of 2.5 gives 2 and a bonus of 8 gives 6.
int CraftIngredient::GetOwnedIngredientSlots() {
    const Ref<City> city = City::current();
    const double unlocked = city ? city->getHeroBonus(UNLOCK_BONUS) : 0;
    return static_cast<int>(std::min<double>(GetMaxIngredientSlots(), unlocked));
}

} // namespace veldrane
