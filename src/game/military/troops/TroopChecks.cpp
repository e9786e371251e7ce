/*
 * Answers requirement questions by looking a unit or recipe up and passing its costs and
 * requirements to the shared checks. The unit checks start a fresh result, while the conversion
 * and promotion checks build on one that the caller hands in and return it unchanged when they
 * have nothing to add. Conversion looks at bonuses, and names a building that grants a missing one
 * where it can.
 */
#include "game/military/troops/TroopChecks.h"

#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

/// The bonuses that would make the conversion possible, in the order in which a building is looked for.
std::vector<std::string> missingConvertBonuses(const Unit& source, const Unit& target) {
    std::vector<std::string> missing;
    if (!City::IsTierConvertBonusActive(source, target))
        missing.push_back(ConvertingOrder::FormattedTierBonusName(source, target));
    // One sub type check stands for both directions, so both names are listed, source to target
    // first.
    if (!City::IsSubTypeConvertBonusActive(source, target)) {
        missing.push_back(ConvertingOrder::FormattedSubtypeBonusName(source, target));
        missing.push_back(ConvertingOrder::FormattedSubtypeBonusName(target, source));
    }
    return missing;
}

} // namespace

std::optional<RequirementResult> checkUnitRequirements(std::string_view key) {
    if (const Unit* unit = Unit::Get(key))
        return _checkCommonRequirements(unit->costs(), unit->requirements());
    return std::nullopt;
}

std::optional<RequirementResult> checkUnitResearchAndBuildingRequirements(std::string_view key) {
    // An unknown unit and one without requirements give the same empty answer, so callers can't
    // tell them apart here.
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

RequirementResult ConvertRequirements(const Unit* source, const Unit* target, RequirementResult results) {
    // Without a finished building of this kind nothing is added to the result.
    if (!source || !target || City::current()->finishedCountForBuilding(Building::kOfficerTrainUid) == 0)
        return results;
    const std::vector<std::string> missing = missingConvertBonuses(*source, *target);
    if (missing.empty())
        return results;

    // The first missing bonus that some building grants decides the failure, and the rest are not
    // reported. Bonuses that no building grants are passed over.
    for (const std::string& bonus : missing) {
        if (const BuildingLevel granting = Building::GetLowestBuildingReqForBonus(bonus)) {
            const double level = granting.level();
            results.fail(kBuilding);
            results.resolved[granting.uid()] = {.type = std::string(kBuilding), .need = level, .have = level};
            return results;
        }
    }
    // Reached only when bonuses are missing and no building grants one of them, so the failure is
    // filed under the target unit instead.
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
    merged.requirements.merge(results.requirements);
    merged.resolved.merge(results.resolved);
    // The outcome fails if either side failed. Failure kinds are united, while the recipe's own
    // purchasable and research entries win and the caller's only fill gaps.
    if (results.failure) {
        RequirementFailure& failure = merged.fail();
        failure.kinds.merge(results.failure->kinds);
        if (!failure.purchasable)
            failure.purchasable = results.failure->purchasable;
        if (failure.research_uid.empty())
            failure.research_uid = results.failure->research_uid;
    }
    return merged;
}

} // namespace veldrane::Requirements
