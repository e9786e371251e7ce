#pragma once

#include "base/Value.h"

#include <functional>
#include <string>

namespace veldrane {

class Watcher;

/// The alliance cave's small helpers.
namespace APCUtils {

/// A cave takes at most this many subscribed heroes.
inline constexpr int kMemberLimit = 20;

/// The keys of the cave's scene objects; the prefix tells the object factory what to make.
std::string GenerateMonsterKey(const Value& slot);
std::string GenerateHeroKey(const Value& userId);
/// An observable set with `true` under each condition id.
Ref<Watcher> FormatConditionIds(const Value& conditionIds);
/// Empty for a condition without a definition.
std::string GetConditionIcon(int conditionId);

/// Gets its arguments back, and `true` for costs approved.
using EnterFunction = std::function<void(int caveId, bool caveLocked, const Value& caveHeroId, int runNumber,
                                         int memberCount, bool costsApproved)>;
/// Asks the player to pay the cave's run cost in its item; silent for a cave without one.
void PromptUserForRunCosts(int caveId, bool caveLocked, const Value& caveHeroId, int runNumber, int memberCount,
                           EnterFunction enter);
/// False, with an error popup, once the cave is full.
bool ThresholdMemberCount(int memberCount);
bool IsItemAbility(int abilityId);
bool IsBasicAttackAbility(int abilityId);

} // namespace APCUtils

} // namespace veldrane
