/*
 * Decides whether requirements for gear, materials and crafting parts are met. Register() hands
 * the check functions to RequirementCheckers, so it has to run before queries can reach them that
 * way. The checks take a Query and return a Verdict; checkCraft prefers the counts that come with
 * the query and otherwise leaves the answer to checkMaterial, which reads the empire's stock.
 */
#include "game/crafting/CraftRequirementChecks.h"

#include "framework/core/containers/Collections.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/rules/requirements/Checkers.h"

#include <fmt/core.h>

namespace veldrane::CraftRequirementChecks {

namespace {

using namespace Requirements;

// A slot selection in the query decides alone, and owned gear is then not looked at. Without one,
// the best owned quality of the recipe counts: with 3 and 5 owned, a need of 4 is met.
Verdict checkGear(const Query& query) {
    if (query.selectedSlots) {
        const bool selected = query.selectedSlots->contains(fmt::format("{}:{}", keyOf(query), query.required));
        return {selected, selected ? 1 : 0};
    }
    const int recipeId = definitionOf(query)->id();
    int bestQuality = 0;
    for (const Ref<EmpireCraftItem>& gear : EmpireCraftItem::GetAll()) {
        if (gear->item_id() == recipeId)
            bestQuality = std::max(bestQuality, gear->quality());
    }
    return {bestQuality >= query.required, query.required};
}

Verdict checkMaterial(const Query& query) {
    const CraftResource* material = definitionOf<CraftResource>(query);
    // An unknown material and a missing stock record both count as 0 owned.
    const Ref<EmpireCraftResource> stock = material ? EmpireCraftResource::Get(material->id()) : nullptr;
    return atLeast(stock ? stock->item_count() : 0, query);
}

Verdict checkCraft(const Query& query) {
    const StaticData* part = definitionOf(query);
    const std::string_view kind = part ? craftPartKind(part->classname()) : "";
    // Counts listed for the kind win even when they lack this part's id. A non-empty kind implies
    // that part is set, which part->id() relies on.
    if (const auto* counts = query.nonsyncedItems ? collections::lookup(*query.nonsyncedItems, kind) : nullptr;
        counts && !kind.empty())
        return atLeast(collections::valueOr(*counts, part->id()), query);
    return checkMaterial(query);
}

std::optional<std::string> materialType(const StaticData& definition) {
    const CraftResource* material = definition.as<CraftResource>();
    return material ? std::optional(material->materialType()) : std::nullopt;
}

} // namespace

void Register() {
    RequirementCheckers::ForMaterialType(materialType);
    RequirementCheckers::ForPrefix(RequirementKind::kCraft, checkCraft);
    RequirementCheckers::ForClass(CheckType::City, "CraftRecipe", checkGear);
    RequirementCheckers::ForClass(CheckType::City, "CraftResource", checkMaterial);
}

} // namespace veldrane::CraftRequirementChecks
