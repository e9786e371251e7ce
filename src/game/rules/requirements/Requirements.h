#pragma once

#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

/// Whether the player meets requirements and owns costs. Every call reads the records as they are at that moment.
namespace Requirements {

/// Whose state counts: the player's, or the alliance's research levels and donations.
enum class CheckType { City, AllianceResearch };

/// Crafting parts that no synced record holds: counts by "core", "piece", "gem" or "banner", and then by id.
using NonSyncedItems = std::map<std::string, std::map<int, double>, std::less<>>;
/// The gear chosen as inputs, each as "<recipe uid>:<quality>".
using SelectedSlots = std::set<std::string, std::less<>>;

RequirementResult checkRequirements(const CountMap& requirements);
RequirementResult checkResourceCosts(const CountMap& costs);
RequirementResult CheckResourceCostsAndRequirements(const CountMap& costs, const CountMap& requirements,
                                                    const NonSyncedItems* nonsyncedItems = nullptr,
                                                    const SelectedSlots* selectedSlots = nullptr);
RequirementResult _checkCommonRequirements(const CountMap& costs, const CountMap& requirements,
                                           const NonSyncedItems* nonsyncedItems = nullptr,
                                           const SelectedSlots* selectedSlots = nullptr);
RequirementResult _checkAllianceResearchRequirements(const CountMap& costs, const CountMap& requirements,
                                                     CheckType type, std::string_view researchUid);
/// Stops at the first that is not met. Skips "resources_…" and uids without an underscore.
bool fastCheckRequirements(const CountMap& requirements);
/// The first building or research of the result that is not met, as the player reads it ("Needs Barracks level 2");
/// empty when there is none.
std::string describeUnmet(const RequirementResult& result);

} // namespace Requirements

} // namespace veldrane
