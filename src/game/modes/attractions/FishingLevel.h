#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A fishing level; the row's id is the level's number, and the number of rows the highest level.
class FishingLevelDef final : public StaticRecord<FishingLevelDef> {
public:
    /// Cumulative: the step to the next level is the difference.
    double experience() const { return number("experience"_k); }
    CountMap unlock_costs() const { return counts("unlock_costs"_k); }
};

/// The player's fishing level and the experience gathered toward the next one.
class FishingLevel final : public SyncedRecord<FishingLevel> {
public:
    int level() const { return integer("level"_k); }
    double experience() const { return number("experience"_k); }

    static int GetMaxLevel();
    /// At or past the highest level.
    static bool IsMaxed();
    /// At the highest level, or with the experience for the next level full while that level must be paid for.
    static bool IsLocked();
    /// What the step from the level to the next takes.
    static double Requirement(int level);

private:
    void init() override;
};

} // namespace veldrane
