/*
 * Turns maps of costs and requirements into a RequirementResult, with a row for each uid checked
 * and a failure when something falls short. The player's full checks go through
 * _checkCommonRequirements, which writes the cost rows first and then adds the requirements whose
 * definitions it finds. The alliance check uses the same two helpers but counts donations instead
 * of the player's stock. Both steps write into one result: a requirement with the uid of a cost
 * replaces that row, while a failure once marked stays. The fast check builds no result and
 * answers yes or no.
 */
#include "game/rules/requirements/Requirements.h"

#include "base/FunctionRef.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementUid.h"

namespace veldrane::Requirements {

namespace {

using namespace RequirementKind;

constexpr std::pair<std::string_view, std::string_view> kKindsByClass[] = {
    {"Building", kBuilding},
    {"Research", kResearch},
    {"FavorItem", kItem},
    {"Currency", kCurrency},
    {"LegacyCurrency", kCurrency},
    {"HeroSkill", kHeroSkill},
    {"BeastSkill", kBeastSkill},
    {"PlayerSkill", kPlayerSkill},
    {"NamedBonus", kUnlock},
    {"Unit", kTroop},
    {"ResourceTileExpansion", kExpansion},
    {"MonumentTileExpansion", kExpansion},
    {"GarrisonTileExpansion", kExpansion},
    {"Quest", kQuest},
    {"CraftRecipe", kGear},
    {"CraftResource", kCraft},
    {"CampaignChapter", kChapter},
};

// The class decides before the prefix, so a Unit is a "troop" whatever its uid starts with. For a
// class outside the table, a uid without an underscore gives an empty kind, and its failure then
// names none. The view may point into `uid`, which has to outlive it.
std::string_view kindOf(const StaticData& definition, std::string_view uid) {
    for (const auto& [className, kind] : kKindsByClass) {
        if (className == definition.classname())
            return kind;
    }
    return RequirementUid::Prefix(uid);
}

RequirementResult checkCosts(const CountMap& costs, FunctionRef<double(std::string_view)> ownedOf) {
    RequirementResult result;
    if (!costs.empty())
        result.requirements.emplace(kResources, costs);
    for (const auto& [uid, amount] : costs) {
        // These entries get no row and cannot fail, yet they remain in the copy stored under
        // "resources".
        if (amount <= 0 || uid == "time")
            continue;
        const double owned = ownedOf(uid);
        if (amount > owned)
            result.fail(kResources);
        result.resolved[uid] = {
            .type = std::string(kResource), .uid = uid, .need = amount, .have = owned, .passed = amount <= owned};
    }
    return result;
}

RequirementRow& addRequirement(RequirementResult& result, const StaticData& definition, const Query& query) {
    const std::string uid(query.uid);
    const std::string kind(kindOf(definition, uid));
    result.requirements[kind][uid] = query.required;

    const Verdict verdict = meetsRequirement(query);
    if (!verdict.passed) {
        RequirementFailure& failure = result.fail(kind);
        if (definition.classname() == "FavorItem")
            failure.purchasable = verdict.canBuy;
        else if (definition.classname() == "Research")
            failure.research_uid = uid;
    }
    // The reference points at the row inside the map, so the caller's later edits reach the
    // result.
    return result.resolved[uid] = {.type = kind,
                                   .uid = uid,
                                   .need = query.required,
                                   .have = verdict.have,
                                   .passed = verdict.passed,
                                   .can_buy = verdict.canBuy};
}

// Runs after any failure was recorded, so that failure still says "craft" whatever the row
// becomes. The row also keeps its key in `resolved` when its uid is cleared. A definition that is
// neither a part nor a material ends with an empty type, which hides the row.
void retypeCraftRow(RequirementRow& row, const StaticData& definition) {
    if (!craftPartKind(definition.classname()).empty()) {
        row.type = definition.classname();
        return;
    }
    const std::optional<std::string> material = materialTypeOf(definition);
    row.uid.clear();
    row.type = material ? kCraftResource : "";
    row.material_type = material.value_or("");
}

} // namespace

RequirementResult checkRequirements(const CountMap& requirements) {
    return _checkCommonRequirements({}, requirements);
}

RequirementResult checkResourceCosts(const CountMap& costs) {
    return _checkCommonRequirements(costs, {});
}

RequirementResult CheckResourceCostsAndRequirements(const CountMap& costs, const CountMap& requirements,
                                                    const NonSyncedItems* nonsyncedItems,
                                                    const SelectedSlots* selectedSlots) {
    return _checkCommonRequirements(costs, requirements, nonsyncedItems, selectedSlots);
}

RequirementResult _checkCommonRequirements(const CountMap& costs, const CountMap& requirements,
                                           const NonSyncedItems* nonsyncedItems, const SelectedSlots* selectedSlots) {
    RequirementResult result = checkCosts(costs, [](std::string_view uid) { return ownedAmount(uid); });
    for (const auto& [uid, required] : requirements) {
        // Parameters are cut off for this lookup only; the check and the row's key use the full
        // uid.
        const StaticData* definition = StaticData::FetchByUID(RequirementUid::LookupKey(uid));
        if (!definition) {
            result.fail();
            continue;
        }
        RequirementRow& row =
            addRequirement(result, *definition, {uid, required, CheckType::City, nonsyncedItems, selectedSlots});
        if (row.type == kCraft) {
            retypeCraftRow(row, *definition);
        } else if (row.type == kGear && selectedSlots) {
            // With chosen slots, the number asked of a recipe is a quality and not a count: 3
            // becomes quality 3 with a need of 1.
            row.quality = Value(required).integer();
            row.need = 1;
        }
    }
    return result;
}

RequirementResult _checkAllianceResearchRequirements(const CountMap& costs, const CountMap& requirements,
                                                     CheckType type, std::string_view researchUid) {
    RequirementResult result = checkCosts(costs, [&](std::string_view uid) { return donatedAmount(researchUid, uid); });
    for (const auto& [uid, required] : requirements) {
        // A uid without a definition is passed over here, whereas the common check fails on it.
        if (const StaticData* definition = StaticData::FetchByUID(uid))
            addRequirement(result, *definition,
                           {.uid = uid, .required = required, .type = type, .researchUid = researchUid});
    }
    return result;
}

bool fastCheckRequirements(const CountMap& requirements) {
    for (const auto& [uid, required] : requirements) {
        const bool skipped = !strings::contains(uid, "_") || RequirementUid::Prefix(uid) == kResources;
        // No definition is looked up first, and the query carries neither unsynced items nor
        // chosen slots.
        if (!skipped && !meetsRequirement({uid, required}).passed)
            return false;
    }
    return true;
}

std::string describeUnmet(const RequirementResult& result) {
    // The map is sorted by uid, so "first" means first in that order and not the order in which
    // things were asked.
    for (const auto& [uid, row] : result.resolved) {
        if (const StaticData* needed = row.passed ? nullptr : StaticData::FetchByUID(uid))
            return localize("build_list_needs", {{"name", localize(needed->getName())}, {"level", row.need}});
    }
    return {};
}

} // namespace veldrane::Requirements
