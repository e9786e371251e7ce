#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class SourceContext;

/// A chain of researches, its ranks, each levelled to its end before the next one opens. Its levels count over all
/// ranks; only the levels that the city reveals count towards progress.
class LinearResearch final : public StaticRecord<LinearResearch> {
public:
    /// Where the player stands, or what the next purchase reaches.
    struct ActiveResearchInfo {
        int rank = 0;
        std::string research_uid;
        int research_level = 0;
        int research_max_level = 0;
        int cumulative_max_level = 0;
        int current_total_level = 0;
        bool is_rank_up = false;
        bool is_max = false;
        bool is_locked = false;
    };
    struct NextResearchInfo : ActiveResearchInfo {
        ActiveResearchInfo current_info;
    };

    /// Of the category, or all, by priority.
    static std::vector<const LinearResearch*> GetSorted(std::string_view categoryUid = {});
    static std::vector<const LinearResearch*> GetAllByCategory(std::string_view categoryUid = {});
    static std::optional<std::string> GetLocalizedName(std::string_view uid);

    double priority() const { return number("priority"_k); }
    int rankCount() const { return levelCount(); }
    std::optional<std::string> localizedName() const;
    std::string getCategoryUid() const;
    std::optional<std::string> getResearchUIDByRank(int rank) const;
    int cumulativeMaxLevelForRank(int rank) const;
    int getTotalMaxLevel() const;
    /// Nothing for a chain without ranks.
    std::optional<ActiveResearchInfo> getActiveResearchInfo(const SourceContext& source) const;
    std::optional<NextResearchInfo> getNextResearchInfo(const SourceContext& source) const;

    /// Over the ranks up to that level, counted over every level of each rank.
    CountMap getBenefits(int displayLevel) const;
    std::vector<std::string> getOrderedBenefits(int displayLevel) const;
    CountMap getDisplayRewards(int displayLevel) const;

private:
    /// The research of each rank up to the display level, with the level that it reaches there.
    std::vector<std::pair<const class Research*, int>> ranksUpTo(int displayLevel) const;
};

} // namespace veldrane
