#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Pays a map of reward uid to amount: currencies ("cur_…") to the city and the purse, catalogue items to the
/// inventory; other kinds are passed over. Amounts are multiplied by `factor` and rounded down. Returns what was paid.
Value grantRewards(Call& call, const Value& rewards, double factor = 1);

/// The first catalogue item of a reward map, or absent.
Value firstItemOf(const Call& call, const Value& rewards);

} // namespace veldrane::sandbox
