#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// One board of the casino, meant for a range of stronghold levels, with its prizes and the price of a spin.
class CasSpinLayout final : public StaticRecord<CasSpinLayout> {
public:
    int min_sh_level() const { return integer("min_sh_level"_k); }
    int max_sh_level() const { return integer("max_sh_level"_k); }
    CountMap spin_cost() const { return counts("spin_cost"_k); }
    CountMap hr_spin_cost() const { return counts("hr_spin_cost"_k); }
    /// The board's cells, in order: each a `uid` and an `amount`.
    std::vector<Fields> prizes() const { return rows("prizes"_k); }

    /// Whether the player's stronghold level lies in the layout's range, both ends included.
    bool meetStrongholdLevelRequirement() const;
};

} // namespace veldrane
