#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The multiplier of an attack streak, by streak level as the row's id.
class HeroAttackStreak final : public StaticRecord<HeroAttackStreak> {
public:
    /// The gain as a fraction: a multiplier of 1.25 gives 0.25. 0 for a level without a row.
    static double GetBonusForLevel(int level) {
        const HeroAttackStreak* row = Get(level);
        return row ? row->number("streak_value"_k) - 1 : 0;
    }
};

} // namespace veldrane
