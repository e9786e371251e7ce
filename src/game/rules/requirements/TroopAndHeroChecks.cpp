// The checks of troops, heroes, skills, gear and gathering.

#include "base/Sort.h"
#include "base/Strings.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/skills/Skills.h"
#include "game/world/tiles/ResourceGatherData.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

// Having exactly what is needed passes. The uid stays empty, so a caller that wants one sets it
// afterwards.
RequirementRow amountRow(std::string_view type, double need, double have) {
    return {.type = std::string(type), .need = need, .have = have, .passed = have >= need};
}

RequirementRow check_hero_level_requirements(int required, int heroId) {
    // An id of 0 or below, or one that finds no hero, falls back to the current hero's level; the
    // row still records the id as it was given.
    const Ref<Hero> hero = heroId > 0 ? Hero::Get(heroId) : nullptr;
    RequirementRow row = amountRow(kHeroLevel, required, hero ? hero->level() : GetCurrentHeroLevel());
    row.hero_id = heroId;
    return row;
}

/// A level that is too low fails the result without naming a kind.
void addLevelRow(RequirementResult& result, const RequirementRow& row) {
    result.resolved[row.type] = row;
    if (!row.passed)
        result.fail();
}

/// Takes the best first, and adds the quality of each piece taken to `qualities`.
RequirementRow check_for_sufficient_materials(const std::string& type, double count, std::vector<OwnedMaterial> owned,
                                              std::vector<int>& qualities) {
    // The negated quality puts the highest quality first.
    sortBy(owned, [](const OwnedMaterial& material) { return -material.quality; });
    double found = 0;
    for (const OwnedMaterial& material : owned) {
        // For a need of 5 with 3 pieces of quality 4 and 10 of quality 2, this takes 3 and then 2,
        // and `qualities` gains 4, 4, 4, 2, 2. Once the need is covered, the remaining stocks add
        // nothing.
        const double taken = std::min(count - found, material.count);
        // The lower bound of 0 matters because insert takes an unsigned count, where a negative
        // number would become a huge one.
        qualities.insert(qualities.end(), std::max(0, Value(taken).integer()), material.quality);
        found += taken;
    }
    RequirementRow row = amountRow(kCraftResource, count, found);
    row.material_type = type;
    // The row gets the whole stock, including what was not taken.
    row.materials = std::move(owned);
    return row;
}

// Falls back to quality 1 when there is no best chance to report.
int highestQuality(std::vector<int>& qualities) {
    const std::optional<Craft::HighestChance> best = Craft::get_highest_craft_level_chance(qualities);
    return best ? best->quality : 1;
}

// The materials have to come first: the pieces picked for all types together decide the highest
// quality, and the total cost is priced for that quality. Rows are written here without marking a
// failure; checkRecipeRequirements does that once they are all in place.
void check_material_requirements_for_recipe(RequirementResult& result, const CraftRecipe& recipe) {
    auto ownedByType = EmpireCraftResource::GetTypeMap();
    std::vector<int> qualities;
    for (const auto& [type, count] : recipe.requirements()) {
        const std::string lowerType = strings::lower(type);
        // The key keeps the recipe's own spelling of the type, while the stock is looked up in
        // lower case. A type the player has none of yields an empty list and so a found amount of
        // 0.
        result.resolved["craftresource_" + type] =
            check_for_sufficient_materials(lowerType, count, ownedByType[lowerType], qualities);
    }
    for (const auto& [uid, cost] : recipe.getTotalCost(highestQuality(qualities))) {
        result.resolved[uid] = amountRow(kResource, cost, ownedAmount(uid));
        result.resolved[uid].uid = uid;
    }
}

bool meet_resource_gathering_requirements(std::string_view uid, int level, Key requirements) {
    const Fields data = ResourceGatherData::GetLevelData(uid, level);
    // Missing level data counts as not met, which makes the place both locked and invisible to the
    // two callers below.
    return data.exists() && meetsAll(data.counts(requirements));
}

/// The bonuses that would make the conversion possible, in the order in which a building is looked for.
std::vector<std::string> missingConvertBonuses(const Unit& source, const Unit& target) {
    std::vector<std::string> missing;
    if (!City::IsTierConvertBonusActive(source, target))
        missing.push_back(ConvertingOrder::FormattedTierBonusName(source, target));
    if (!City::IsSubTypeConvertBonusActive(source, target)) {
        // A change of subtype names the bonuses of both directions, source to target first.
        missing.push_back(ConvertingOrder::FormattedSubtypeBonusName(source, target));
        missing.push_back(ConvertingOrder::FormattedSubtypeBonusName(target, source));
    }
    return missing;
}

} // namespace

// An unknown unit gives no result at all, which callers must tell apart from a result that passed.
std::optional<RequirementResult> checkUnitRequirements(std::string_view key) {
    if (const Unit* unit = Unit::Get(key))
        return _checkCommonRequirements(unit->costs(), unit->requirements());
    return std::nullopt;
}

// Also gives no result for a known unit that requires nothing, unlike checkUnitRequirements, which
// then still answers with the costs.
std::optional<RequirementResult> checkUnitResearchAndBuildingRequirements(std::string_view key) {
    if (const Unit* unit = Unit::Get(key); unit && !unit->requirements().empty())
        return checkRequirements(unit->requirements());
    return std::nullopt;
}

std::optional<RequirementResult> checkUnitResourcesRequirements(std::string_view key) {
    if (const Unit* unit = Unit::Get(key))
        return checkResourceCosts(unit->costs());
    return std::nullopt;
}

std::optional<RequirementResult> checkHealUnitRequirements(std::string_view key) {
    if (const Unit* unit = Unit::Get(key))
        return checkResourceCosts(unit->getHealCosts());
    return std::nullopt;
}

// Adds at most one obstacle to the results it was given. They come back unchanged when a unit is
// null, when no building of the kOfficerTrainUid kind is finished, or when no bonus is missing.
RequirementResult ConvertRequirements(const Unit* source, const Unit* target, RequirementResult results) {
    if (!source || !target || City::current()->finishedCountForBuilding(Building::kOfficerTrainUid) == 0)
        return results;
    const std::vector<std::string> missing = missingConvertBonuses(*source, *target);
    if (missing.empty())
        return results;

    for (const std::string& bonus : missing) {
        // The first missing bonus that some building grants settles the answer, and the bonuses
        // after it are not looked at.
        if (const BuildingLevel granting = Building::GetLowestBuildingReqForBonus(bonus)) {
            const double level = granting.level();
            results.fail(kBuilding);
            results.resolved[granting.uid()] = {.type = std::string(kBuilding), .need = level, .have = level};
            return results;
        }
    }
    // No building grants any of the missing bonuses, so the failure is put on the conversion
    // itself, under the target's uid and without amounts.
    results.fail(kConvert);
    results.resolved[target->uid()] = {.type = std::string(kConvert)};
    return results;
}

RequirementResult PromotionRequirements(std::string_view recipeUid, RequirementResult results) {
    const ItemConvertRecipe* recipe = ItemConvertRecipe::GetByUID(recipeUid);
    if (!recipe)
        return results;

    // A merge keeps what its destination has, which is how the recipe's entries come to lie on top.
    RequirementResult merged = checkRequirements(recipe->requirements());
    // This merge works on whole kinds. If both sides asked for items, only the recipe's item
    // counts remain, whereas `resolved` is merged uid by uid.
    merged.requirements.merge(results.requirements);
    merged.resolved.merge(results.resolved);
    if (results.failure) {
        // Called without a kind, this creates the failure if the recipe passed and otherwise
        // returns the existing one. The kinds are then united, while the recipe's own purchasable
        // flag and research uid take precedence.
        RequirementFailure& failure = merged.fail();
        failure.kinds.merge(results.failure->kinds);
        if (!failure.purchasable)
            failure.purchasable = results.failure->purchasable;
        if (failure.research_uid.empty())
            failure.research_uid = results.failure->research_uid;
    }
    return merged;
}

RequirementResult checkHeroUnlockRequirements(const CustomHeroDefinition& hero) {
    // Item costs travel with the requirements, so they are judged by the requirement checkers and
    // get rows of their own kind instead of "resource".
    return _checkCommonRequirements(hero.rss_cost(), joined(hero.item_cost(), hero.requirements()));
}

RequirementResult checkSkillRequirements(std::string_view skillUid, int level) {
    const HeroSkill* skill = HeroSkill::Get(skillUid);
    // An unknown skill has no requirements here and does not fail by itself, unlike in
    // checkHeroSkillRequirements.
    const CountMap requirements = skill ? skill->getRequirements(level) : CountMap();
    RequirementResult result = checkRequirements(requirements);
    requirePreviousLevel(result, skillUid, level, kHeroSkill);

    // Requirements on the hero need no definition, so the common check may have given them no row.
    for (const auto& [uid, required] : requirements) {
        if (!strings::contains(uid, "her"))
            continue;
        // The kind is the bare prefix, so "req_heroes_level?level=10" fails as "req". The row
        // replaces one the common check may have written under the same uid.
        const std::string kind(RequirementUid::Prefix(uid));
        const Verdict verdict = meetsRequirement({uid, required});
        if (!verdict.passed)
            result.fail(kind);
        result.resolved[uid] = {.type = kind, .need = required, .have = verdict.have, .passed = verdict.passed};
    }
    return result;
}

RequirementResult checkHeroSkillRequirements(std::string_view skillUid, int level, int heroId) {
    RequirementResult result;
    const HeroSkill* skill = HeroSkill::Get(skillUid);
    if (!skill) {
        result.fail();
        return result;
    }
    result = checkRequirements(skill->getRequirementsForSkill(level));
    // A level of 0 or below means that the skill asks nothing of the hero, and no row is added.
    if (const int heroLevel = skill->getHeroLevelReq(level); heroLevel > 0)
        addLevelRow(result, check_hero_level_requirements(heroLevel, heroId));
    return result;
}

// Follows checkHeroSkillRequirements, but measures the player's level instead of a hero's.
RequirementResult checkPlayerSkillRequirements(std::string_view skillUid, int level) {
    RequirementResult result;
    const PlayerSkill* skill = PlayerSkill::Get(skillUid);
    if (!skill) {
        result.fail();
        return result;
    }
    result = checkRequirements(skill->getRequirements(level));
    if (const int playerLevel = skill->getPlayerLevelReq(level); playerLevel > 0)
        addLevelRow(result, amountRow(kPlayerLevel, playerLevel, Empire::getLevel()));
    return result;
}

RequirementResult checkRecipeRequirements(const CraftRecipe& recipe) {
    RequirementResult result;
    // Id 0 asks for the current hero.
    result.resolved.emplace(kHeroLevel, check_hero_level_requirements(recipe.required_level(), 0));
    check_material_requirements_for_recipe(result, recipe);
    // Runs last because it derives the failure from the finished rows, naming each unmet row's
    // type. A recipe short of gold and of hero level fails as both "resource" and "herolevel".
    for (const auto& [key, row] : result.resolved) {
        if (!row.passed)
            result.fail(row.type);
    }
    return result;
}

RequirementResult CheckGearLevelItemRequirements(const SetGearLevelingBonus& levelBonus, int currentLevel,
                                                 int targetLevel) {
    // The second argument is a number of levels and not a target: going from 3 to 7 asks for the
    // cost of 4.
    return checkRequirements(levelBonus.getUnlockCostForNextXLevel(currentLevel, targetLevel - currentLevel));
}

RequirementResult CheckResourceGatheringDisplayRequirements(std::string_view gatherDataUid, int level) {
    return checkRequirements(ResourceGatherData::GetLevelData(gatherDataUid, level).counts("display_requirements"_k));
}

bool IsResourceGatheringLocked(std::string_view gatherDataUid, int level) {
    return !meet_resource_gathering_requirements(gatherDataUid, level, "requirements"_k);
}

bool IsResourceGatheringVisible(std::string_view gatherDataUid, int level) {
    return meet_resource_gathering_requirements(gatherDataUid, level, "visibility_requirements"_k);
}

} // namespace veldrane::Requirements
