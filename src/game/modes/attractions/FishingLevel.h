#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A fishing level; the row's id is the level's number, and the number of rows the highest level.
class FishingLevelDef final : public StaticRecord<FishingLevelDef> {
public:
    /// Cumulative: the step to the next level is the difference.
    double experience() const { return number("experience"_k); }
    /// What entering this level costs; empty for a level that opens by itself.
    CountMap unlock_costs() const { return counts("unlock_costs"_k); }
    Value benefits() const { return field("benefits"_k); }
    Value ordered_benefits() const { return field("ordered_benefits"_k); }
};

/// The player's fishing level and the experience gathered toward the next one.
class FishingLevel final : public SyncedRecord<FishingLevel> {
public:
    /// What a level gives, for display.
    struct LevelBenefits {
        Value benefits;
        Value ordered_benefits;
    };
    /// What the fishing level screen shows.
    struct FormattedData {
        int curr_level = 1;
        int next_level = 2;
        LevelBenefits curr_data;
        LevelBenefits next_data;
        /// Those of the next level, or nothing.
        std::optional<CountMap> next_unlock_costs;
        bool is_level_locked = false;
        bool is_level_maxed = false;
        /// From 0 to 1.
        double xp_progress = 0;
        /// "gathered/needed", or empty at the highest level.
        std::string xp_text;
    };

    int level() const { return integer("level"_k); }
    double experience() const { return number("experience"_k); }

    static int GetMaxLevel();
    /// At or past the highest level.
    static bool IsMaxed();
    /// At the highest level, or with the experience for the next level full while that level must be paid for.
    static bool IsLocked();
    /// What the step from the level to the next takes; negative for levels out of order.
    static double Requirement(int level);
    static FormattedData GetFormattedData();

private:
    void init() override;
    bool _update(const Delta& what) override;
};

} // namespace veldrane
