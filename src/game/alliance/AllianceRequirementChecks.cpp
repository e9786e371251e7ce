/*
 * Answers requirements on the player's alliance's research by comparing a level reached or an
 * amount donated with what the query asks, through atLeast. Register hands these checks to
 * RequirementCheckers and has to run before such requirements are looked up.
 */
#include "game/alliance/AllianceRequirementChecks.h"

#include "game/alliance/AllianceResearch.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::AllianceRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkAllianceResearch(const Query& query) {
    return atLeast(AllianceResearch::GetLevel(keyOf(query)), query);
}

/// Whether the player could buy more of it, as a city's check of the same definition says.
std::optional<bool> canBuy(const Query& query) {
    // A class without a city check leaves the answer empty, which is not the same as false.
    const Checker forCity =
        RequirementCheckers::GetInstance().forClass(CheckType::City, definitionOf(query)->classname());
    return forCity ? forCity(query).canBuy : std::nullopt;
}

Verdict checkDonation(const Query& query) {
    return atLeast(AllianceResearch::GetItemDonationCount(query.researchUid, keyOf(query)), query, canBuy(query));
}

} // namespace

void Register() {
    RequirementCheckers::ForDonatedAmount(AllianceResearch::GetItemDonationCount);
    RequirementCheckers::ForClass(CheckType::AllianceResearch, "Research", checkAllianceResearch);
    for (const std::string_view kind : {"FavorItem", "Currency", "LegacyCurrency"})
        RequirementCheckers::ForClass(CheckType::AllianceResearch, kind, checkDonation);
}

} // namespace veldrane::AllianceRequirementChecks
