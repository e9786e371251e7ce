#pragma once

#include "sandbox/game/Rules.h"

#include <string_view>

namespace veldrane::sandbox {

/// The reward uid of hero experience.
inline constexpr std::string_view kHeroExperienceReward = "cur_heroxp";

/// Pays a map of reward uid to amount: currencies ("cur_…") to the city and the purse, hero experience to the hero
/// that leads, catalogue items to the inventory; other kinds are passed over. Amounts are multiplied by `factor` and
/// rounded down. Returns what was paid.
Value grantRewards(Call& call, const Value& rewards, double factor = 1);

/// What a quest's page shows that it pays, the rewards being the quest's and `factor` its quality's: a city resource
/// and hero experience times the factor and the empire's level, gold and the page's other kinds times the factor, an
/// item as many as the quest names; each rounded to the nearest whole number, as the page writes it.
Value rewardsAsShown(const Call& call, const Value& rewards, double factor = 1);

/// The first catalogue item of a reward map, or absent.
Value firstItemOf(const Call& call, const Value& rewards);

} // namespace veldrane::sandbox
