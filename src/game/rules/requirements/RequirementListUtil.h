#pragma once

#include "framework/core/Promise.h"
#include "game/rules/flows/RequirementFlow.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class StaticData;
class Watcher;

/// How one row looks, and where a tap on it leads.
struct RequirementDisplay {
    std::string name;
    std::string image;
    /// A second line, or empty.
    std::string name_2;
    /// Empty where the player can do nothing from the row. The promise of a research settles with its flow and that
    /// of an item never; the others are fulfilled at once.
    std::function<Promise<>()> on_click;
    /// Buildings only.
    std::string asset;
    Value mesh_info;
};

/// Shows a RequirementResult as a list.
namespace RequirementListUtil {

/// `viewClose` closes the page that shows the row; only the hero's level uses it.
using Processor = std::optional<RequirementDisplay> (*)(const RequirementRow& row,
                                                        const std::function<void()>& viewClose);

/// The types in the order of their rank. Any other comes before them.
inline constexpr std::string_view DISPLAY_ORDER[] = {
    "buildqueue", "researchqueue", "herolevel", "building",   "research", "allianceresearch", "troop", "pi",
    "resource",   "craftresource", "CraftCore", "CraftPiece", "CraftGem", "CraftBanner",      "unlock"};

/// For a feature's Register.cpp: how the rows of a type look. A feature adds the types of its own records.
void RegisterProcessor(std::string_view type, Processor processor);
std::map<std::string_view, Processor> GetProcessMap();
/// Runs the processor of the row's type; nothing if it has none.
std::optional<RequirementDisplay> Process(const RequirementRow& row, const std::function<void()>& viewClose = {});
/// The rows that have a type, by rank and then by uid. One without a uid gets its key.
std::vector<RequirementRow> GetOrderedReqArray(const RequirementResult& result);

/// For the processors: a click that has nothing to wait for; the row's need as a level; a definition's localised name
/// and image, empty without one.
std::function<Promise<>()> immediate(std::function<void()> action);
int levelOf(const RequirementRow& row);
std::string nameOf(const StaticData* definition);
std::string imageOf(const StaticData* definition);

/// Shows the text, a key, in the requirement popup with the callback on that button. Without a text, just calls it.
void ShowRequirementIfHasText(std::string_view titleKey, std::string_view requirementText, std::string_view image,
                              RequirementFlow::Callback RequirementFlow::ButtonCallbacks::* button,
                              RequirementFlow::Callback callback);

/// Keeps the result under `table[key]` as a tree of Watchers, in which a row stays the same object from one call to
/// the next. Rows that have gone are removed, or else marked `hidden`.
void SyncReqsToWatcher(const std::optional<RequirementResult>& result, Watcher& table, Key key,
                       bool hideMissingResolved = false);

} // namespace RequirementListUtil

} // namespace veldrane
