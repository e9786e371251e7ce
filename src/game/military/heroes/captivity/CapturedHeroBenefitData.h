#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <vector>

namespace veldrane {

/// What a prison of one level gains from the heroes it holds, by the captured hero's level.
class CapturedHeroBenefitData final : public StaticRecord<CapturedHeroBenefitData> {
public:
    /// The lowest prison level that has a row; nothing while the sheet has none.
    static std::optional<int> GetMinLevelWithBenefits();
    /// The benefit records that hold from that captured hero level on, in sheet order; nothing when none does.
    static const std::vector<Fields>* GetLevelDataByStartHeroLevel(int startHeroLevel);

    int prison_level() const { return integer("prison_level"_k); }
    std::vector<Fields> levels() const { return rows("levels"_k); }
};

} // namespace veldrane
