#pragma once

#include "framework/core/math/BigNumber.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class CraftRecipe;
class CustomHeroDefinition;
class Research;
class SetGearLevelingBonus;
class SourceContext;
class Unit;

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

// Buildings and tile expansions. `level` is the one to be reached.

RequirementResult checkBuildingRequirements(const SourceContext& context, std::string_view uid, int level,
                                            bool ignoreQueue = false);
/// A quick answer for markers and lists, on the costs before bonuses.
bool checkBuildingUpgradeable(std::string_view uid, int level, bool skipCostCheck = false, bool ignoreQueue = false);
RequirementResult checkExpansionRequirements(const SourceContext& context, std::string_view uid, int level,
                                             bool ignoreQueue = false);
RequirementResult checkExpansionBuildLimitRequirements(const SourceContext& context, std::string_view uid, int level,
                                                       bool ignoreQueue = false);

/// One level of several that are bought at once. Costs and times add up from the first.
struct ExpansionLevelCheck {
    RequirementResult result;
    /// This level's own build time.
    double amount = 0;
    std::vector<std::string> speedupsTiers;
    std::map<std::string, BigNumber> cumulativeTimes;
};
struct ExpansionRangeCheck {
    /// Where the check stopped, which may be a level that fails.
    int lastLevel = 0;
    std::map<int, ExpansionLevelCheck> levels;
};
std::optional<ExpansionRangeCheck> checkExpansionRequirementsFromLevelToLevel(const SourceContext& context,
                                                                              std::string_view uid, int fromLevel,
                                                                              int toLevel);

// Research

struct ResearchCheckOptions {
    bool withoutqueue = false;
    bool withoutresource = false;
    bool withoutitem = false;
    bool nonZeroRequirements = false;
};
/// An unknown research or level fails without a row.
RequirementResult checkResearchRequirements(const SourceContext& context, std::string_view uid, int level,
                                            ResearchCheckOptions options = {});
bool IsResearchQueueFull(CheckType type, int researchType);
/// All research that the level asks for, if any research stands in its way.
std::optional<CountMap> GetResearchDependency(const SourceContext& context, const Research* research, int level);
bool IsResearchLocked(const SourceContext& context, std::string_view researchUid, int level);

// Troops, by uid or by id as text. An unknown unit gives nothing.

std::optional<RequirementResult> checkUnitRequirements(std::string_view unit);
/// Nothing, too, for a unit without requirements.
std::optional<RequirementResult> checkUnitResearchAndBuildingRequirements(std::string_view unit);
std::optional<RequirementResult> checkUnitResourcesRequirements(std::string_view unit);
std::optional<RequirementResult> checkHealUnitRequirements(std::string_view unit);
/// These two extend the result that they are given.
RequirementResult ConvertRequirements(const Unit* source, const Unit* target, RequirementResult results = {});
RequirementResult PromotionRequirements(std::string_view recipeUid, RequirementResult results);

// Heroes, skills, crafting and gathering

RequirementResult checkHeroUnlockRequirements(const CustomHeroDefinition& hero);
RequirementResult checkSkillRequirements(std::string_view skillUid, int level);
RequirementResult checkHeroSkillRequirements(std::string_view skillUid, int level, int heroId = 0);
RequirementResult checkPlayerSkillRequirements(std::string_view skillUid, int level);
/// Leaves `requirements` empty.
RequirementResult checkRecipeRequirements(const CraftRecipe& recipe);
RequirementResult CheckGearLevelItemRequirements(const SetGearLevelingBonus& levelBonus, int currentLevel,
                                                 int targetLevel);
RequirementResult CheckResourceGatheringDisplayRequirements(std::string_view gatherDataUid, int level);
bool IsResourceGatheringLocked(std::string_view gatherDataUid, int level);
bool IsResourceGatheringVisible(std::string_view gatherDataUid, int level);

} // namespace Requirements

} // namespace veldrane
