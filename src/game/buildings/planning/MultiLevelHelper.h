#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/core/math/BigNumber.h"

/// What buying several levels at once from the player's own stock has in common for buildings and for research.
/// Times are seconds by speed-up tier uid, where "" is the tier of whatever has none.
namespace veldrane::MultiLevelHelper {

using BigAmounts = std::map<std::string, BigNumber, std::less<>>;
/// How many to spend, by item id.
using SpeedupChoice = std::map<int, double>;
using ItemTypes = std::vector<std::string>;

/// What the right-hand cell of a plan's row shows.
enum class RIGHT_CELL_STATES {
    RIGHT_EMPTY,
    RIGHT_CHECK,
    RIGHT_CROSS,
    RIGHT_FAVOR_BUTTON,
    RIGHT_GOLD_BUTTON,
    RIGHT_SHOW_NEEDED,
};

/// What a plan takes, up to and including one of its steps.
struct Needs {
    BigAmounts time;
    BigAmounts resources;
    BigAmounts items;
    CountMap requirements;
};

/// What is not met. A time is the shortfall; the others are the whole amount needed.
struct CheckResult : Needs {
    bool ok = true;
};

/// From now on any change of the inventory empties the cache of sorted speed-ups. Safe to repeat.
void AddListener();
void RemoveListener();
void ClearSpeedupCache();

/// The seconds that all owned items of those types add up to.
BigAmounts GetTimeLimit(const ItemTypes& types);
/// Big items first. The choice may exceed the seconds by less than one item, and falls short when the stock does.
SpeedupChoice GetSpeedupItemsToCoverValue(BigNumber value, const ItemTypes& types, const std::string& sub_type,
                                          const std::string& tier_uid);
BigNumber AccumulateSpeedupTime(const SpeedupChoice& speedup_items, std::string_view tier_uid);

/// A requirement that an earlier step of the plan grants in exactly that amount is taken out of `needs`.
CheckResult CheckNeeds(Needs& needs, const BigAmounts& time_limit,
                       const CountMap& named_bonus_provided_in_same_tree = {});

/// 0 makes no entry.
void AccrueAmountAsBignumber(BigAmounts& dest, const std::string& key, double value);
BigAmounts ConvertCostsToBignumbers(const CountMap& costs);

/// Both are one JSON object whose values are decimal texts.
std::string GetSpeedupsJson(const std::map<std::string, SpeedupChoice>& info);
std::string GetCostsJson(const Needs& info);

} // namespace veldrane::MultiLevelHelper
