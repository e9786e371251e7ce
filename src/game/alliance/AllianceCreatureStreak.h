#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The alliance's run of attacks on one world-map creature, which raises a bonus with each attack while it lasts.
/// `current` is the record that arrived last.
class AllianceCreatureStreak final : public SyncedRecord<AllianceCreatureStreak> {
public:
    struct Streak {
        int count = 0;
        double time = 0;
    };

    /// Of the creature on that tile, by its `province_id` and `creature_id`; nothing once the streak has lapsed.
    static Streak getCurrentAttackStreak(const Fields& tile);
    static double getTimeout();
    /// The sum of `count` terms that start at the sheet's step and grow by its growth.
    static double calcBonus(int count);
    /// Makes each record that arrives the current one.
    static void WatchCurrent();
};

} // namespace veldrane
