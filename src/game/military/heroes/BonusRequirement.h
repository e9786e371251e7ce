#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class Hero;

/// Further bonuses that a hero gets once others have reached their thresholds.
class BonusRequirement final : public StaticRecord<BonusRequirement> {
public:
    /// Each gets the total of the last threshold's bonus; empty while a threshold is not reached.
    CountMap getAppliedBenefits(const Hero& hero) const;
};

} // namespace veldrane
