#pragma once

#include "game/buildings/planning/MultiLevelHelper.h"

namespace veldrane {

class Building;
class SourceContext;
class SyncedBuilding;

/// Plans raising one building several levels at once, together with the buildings that those levels need. Costs are
/// paid from stock, and the time with speed-ups that the player owns.
namespace InstantUpgradeManager {

using MultiLevelHelper::AccumulateSpeedupTime;
using MultiLevelHelper::BigAmounts;
using MultiLevelHelper::ClearSpeedupCache;
using MultiLevelHelper::GetCostsJson;
using MultiLevelHelper::GetSpeedupsJson;
using MultiLevelHelper::RIGHT_CELL_STATES;

/// The most levels that one plan sums up. It must not be above the server's limit.
inline constexpr int MAX_BUILDING_COUNT = 100;

/// Why the player is led to another building: it is busy, or too far behind to be part of the plan.
inline constexpr std::string_view kInprogress = "inprogress";
inline constexpr std::string_view kNotBuilt = "not_built";

/// The texts of the popup that leads the player there, by reason. The content names the building.
struct RedirectTexts {
    std::string_view reason;
    std::string_view title;
    std::string_view content;
};
inline constexpr RedirectTexts kRedirectReasons[] = {
    {kInprogress, "req_building_in_progress_title", "req_building_in_progress"},
    {kNotBuilt, "next_level_not_met_title", "next_level_building_not_met"},
};

struct RequiredBuilding {
    int req = 0;
    /// 0 when the city has none.
    int highest = 0;
    Ref<SyncedBuilding> highest_building;
};

/// All that it takes, and gives, to get from the current level to one target level.
struct Cumulative : MultiLevelHelper::Needs {
    std::map<std::string, RequiredBuilding, std::less<>> required_buildings;
    CountMap rewards;
    CountMap benefits;
};

struct Redirect {
    std::string uid;
    int level = 0;
    std::string_view reason;
};

struct Plan {
    /// How many levels can be reached now.
    int available = 0;
    /// By target level: those that can be reached, and the first that cannot.
    std::map<int, Cumulative> per_order;
    /// The check of that last one. It is `ok` when all that is missing is a building.
    std::optional<MultiLevelHelper::CheckResult> unmet;
    std::optional<Redirect> next_goto;
};

Plan GetCumulativeNeedsAndRewards(int slot);
/// Offers to lead the player to the building that blocks the plan, if one does.
void RedirectUpgradeXPage(const Plan& cumulative);

struct BigCosts {
    BigAmounts item;
    BigAmounts resource;
};

/// A range runs from above `start_level` up to `end_level`. The bonuses of `current_level` apply once, to each sum.
BigCosts GetBigNumberCosts(const SourceContext& source, const Building& building, int current_level, int start_level,
                           int end_level);
BigAmounts GetBigNumberTimes(const SourceContext& source, const Building& building, int current_level, int start_level,
                             int end_level);
CountMap GetRewards(const Building& building, int start_level, int current_level, int end_level);
/// Only what grows.
CountMap GetBenefits(const Building& building, int start_level, int end_level);
void AddBigNumbers(BigAmounts& target, const BigAmounts& added);

MultiLevelHelper::ItemTypes GetSpeedupTypes();
MultiLevelHelper::SpeedupChoice GetSpeedupItemsToCoverValue(const BigNumber& value, const std::string& sub_type,
                                                            const std::string& tier_uid);

} // namespace InstantUpgradeManager

} // namespace veldrane
