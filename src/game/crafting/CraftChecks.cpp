/*
 * Tests whether a player can pay for a craft or a rise in gear level, and gives the answer as rows
 * that each pass or fail. For a recipe, the owned materials are matched first, best quality first,
 * and the qualities picked then decide which resource costs are looked up. Each row that fails
 * marks the whole result as failed. Gear levels go straight to the general requirement check.
 */
#include "game/crafting/CraftChecks.h"

#include "base/Sort.h"
#include "base/Strings.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/military/heroes/HeroChecks.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

/// Takes the best first, and adds the quality of each piece taken to `qualities`.
RequirementRow check_for_sufficient_materials(const std::string& type, double count, std::vector<OwnedMaterial> owned,
                                              std::vector<int>& qualities) {
    sortBy(owned, [](const OwnedMaterial& material) { return -material.quality; });
    double found = 0;
    for (const OwnedMaterial& material : owned) {
        // `found` stops at `count`, so the row never shows a surplus. Needing 5 with 3 of quality
        // 6 and 4 of quality 5 takes 3, then 2, and adds 6, 6, 6, 5, 5.
        const double taken = std::min(count - found, material.count);
        qualities.insert(qualities.end(), std::max(0, Value(taken).integer()), material.quality);
        found += taken;
    }
    RequirementRow row = amountRow(kCraftResource, count, found);
    row.material_type = type;
    row.materials = std::move(owned);
    return row;
}

// Falls back to quality 1 when there is no chance to look up.
int highestQuality(std::vector<int>& qualities) {
    const std::optional<Craft::HighestChance> best = Craft::get_highest_craft_level_chance(qualities);
    return best ? best->quality : 1;
}

void check_material_requirements_for_recipe(RequirementResult& result, const CraftRecipe& recipe) {
    auto ownedByType = EmpireCraftResource::GetTypeMap();
    std::vector<int> qualities;
    for (const auto& [type, count] : recipe.requirements()) {
        const std::string lowerType = strings::lower(type);
        result.resolved["craftresource_" + type] =
            check_for_sufficient_materials(lowerType, count, ownedByType[lowerType], qualities);
    }
    // Must come after the loop above, which fills `qualities`; the resource cost depends on the
    // best quality they can give.
    for (const auto& [uid, cost] : recipe.getTotalCost(highestQuality(qualities))) {
        result.resolved[uid] = amountRow(kResource, cost, ownedAmount(uid));
        result.resolved[uid].uid = uid;
    }
}

} // namespace

RequirementResult checkRecipeRequirements(const CraftRecipe& recipe) {
    RequirementResult result;
    result.resolved.emplace(kHeroLevel, check_hero_level_requirements(recipe.required_level(), 0));
    check_material_requirements_for_recipe(result, recipe);
    for (const auto& [key, row] : result.resolved) {
        if (!row.passed)
            result.fail(row.type);
    }
    return result;
}

RequirementResult CheckGearLevelItemRequirements(const SetGearLevelingBonus& levelBonus, int currentLevel,
                                                 int targetLevel) {
    // The cost is asked for as a number of levels: from 3 to 7 asks for the next 4.
    return checkRequirements(levelBonus.getUnlockCostForNextXLevel(currentLevel, targetLevel - currentLevel));
}

} // namespace veldrane::Requirements
