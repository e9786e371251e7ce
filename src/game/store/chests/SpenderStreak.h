#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// How many spender chests the player redeemed while a streak runs. The server keeps one record.
class EmpireSpenderStreak final : public SyncedRecord<EmpireSpenderStreak> {
public:
    int streak_id() const { return integer("streak_id"_k); }

    static int GetTotalMilestones();
    static double GetNextMilestone();
    static double GetPrevMilestone();
    static double GetScore();
    /// False before the first record.
    static bool IsComplete();
    static double GetStartTs();
    static double GetEndTs();
    /// The bonus chest's contents: a list of maps from uid to amount.
    static Value GetChestContents();
    static std::string GetChestImage();
    static bool IsAvailable();
    /// Between the last milestone and the next, from 0 to 1; full once they meet.
    static double GetProgress();

private:
    void init() override { setCurrent(this); }
};

/// The streak's definition; its updates move the window of the player's streak.
class SpenderStreak final : public SyncedRecord<SpenderStreak> {
public:
    int id() const { return Value(key()).integer(); }

private:
    bool _update(const Delta& what) override;
};

} // namespace veldrane
