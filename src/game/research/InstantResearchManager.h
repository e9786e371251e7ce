#pragma once

#include "game/buildings/planning/MultiLevelHelper.h"

namespace veldrane {

class ResearchCategory;

/// Plans completing a run of research levels of one tree at once: costs paid from stock, the time covered with the
/// research speed-ups that the player owns.
namespace InstantResearchManager {

using MultiLevelHelper::AccumulateSpeedupTime;
using MultiLevelHelper::BigAmounts;
using MultiLevelHelper::ClearSpeedupCache;
using MultiLevelHelper::GetCostsJson;
using MultiLevelHelper::GetSpeedupsJson;
using MultiLevelHelper::RIGHT_CELL_STATES;

inline constexpr std::string_view UNLOCK_BONUS = "instant_research_unlock";
/// The most steps that one plan reports as available.
inline constexpr int MAXIMUM_STEPS = 150;

/// One level of the order: a research by id or uid, and the level to reach.
struct Step {
    std::string uid;
    int level = 0;
};

/// What the steps up to one of them take and give.
struct Needs : MultiLevelHelper::Needs {
    CountMap benefits;
    CountMap rewards;
};

/// What the first step that fails lacks, and that step's own needs.
struct Unmet : MultiLevelHelper::CheckResult {
    Needs research;
};

struct Plan {
    int available = 0;
    /// By step position, from 1.
    std::map<int, Needs> per_order;
    std::optional<Unmet> unmet;
};

/// Makes the speed-up cache follow the inventory; the planner does it on first use. Safe to repeat.
void Load();
/// The general and the research speed-ups, in this order.
std::vector<std::string> SpeedupTypes();

bool IsInstantResearchUnlocked();
/// The gold store while the feature is locked.
void OpenInstantResearchPage(const ResearchCategory* category, std::string_view title);
/// Nothing when the order is empty or out of step with the sheets.
std::optional<Plan> GetCumulativeNeedsAndRewards(const std::vector<Step>& order);
MultiLevelHelper::SpeedupChoice GetSpeedupItemsToCoverValue(const BigNumber& seconds, const std::string& subType,
                                                            const std::string& tierUid);

} // namespace InstantResearchManager

} // namespace veldrane
