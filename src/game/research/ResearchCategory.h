#pragma once

#include "framework/core/Promise.h"
#include "framework/data/StaticData.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class SourceContext;

/// One research tree. Researches name it by uid in `research_category` and by `name` in `category`.
class ResearchCategory final : public StaticRecord<ResearchCategory> {
public:
    /// Whether that is its only location. False for null.
    static bool isLocationSpecific(const ResearchCategory* category, std::string_view location);
    /// In no fixed order; empty without a location.
    static std::vector<const ResearchCategory*> GetByLocation(std::string_view location);
    /// Those whose reveal conditions and feature gate let them through, by uid.
    static std::map<std::string, const ResearchCategory*, std::less<>>
    GetAvailableByLocation(std::string_view location);
    /// The whole percentage of the player's levels in the tree, optionally of its visible nodes only.
    static int GetEmpirePercentCategoryCompleted(const ResearchCategory& category, bool filterByVisibility);

    std::string getName() const override { return text("display_name"_k); }
    /// As researches repeat it in their `category`; compared without regard to case.
    std::string name() const { return text("name"_k); }
    std::string bgImage() const { return text("bg_image"_k); }
    double priority() const { return number("priority"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
    CountMap revealConditions() const { return counts("reveal_conditions"_k); }
    /// The location uids that it lists.
    std::vector<std::string> locations() const;
    std::string pageRef() const { return text("page_ref"_k); }
    /// The server time after which new players must meet the requirements; 0 for none.
    double time() const { return number("time"_k); }
    bool offersInstantResearch() const { return flag("instant_research"_k); }
    bool hidden() const { return flag("hidden"_k); }

    /// Nothing once research in the tree has begun; else the result of the tree's requirements.
    std::optional<RequirementResult> checkRequirements() const;
    /// Whether checkRequirements() says that it is locked.
    bool isLocked() const;
    /// The first group that lists it.
    std::optional<std::string> getGroupUid() const;
    bool hasLayoutInfo() const;
    /// Whether a research names it by `category`.
    bool matchesName(std::string_view researchCategory) const;
};

/// A collection of research trees, shown on the group overview.
class ResearchGroup final : public StaticRecord<ResearchGroup> {
public:
    static constexpr std::string_view LOCAL_DATA_NAME = "research_group_cache";

    struct CategoryRow {
        int id = 0;
        std::string uid;
        std::string image;
        std::string name;
        double priority = 0;
        bool valid = false;
    };
    struct GroupRow {
        std::string uid;
        std::string name;
        std::string image;
        std::vector<CategoryRow> categories;
        double priority = 0;
        std::string bg_image;
    };
    struct Progress {
        int totalLevel = 0;
        int completedLevel = 0;
    };
    struct Info : Progress {
        std::vector<int> researchesInProgress;
        /// Seconds, at the same positions.
        std::vector<double> timeLeft;
    };

    static std::map<std::string, GroupRow, std::less<>> GetGroups(bool includeInvalid = false);
    /// By priority, ties by uid.
    static std::vector<GroupRow> GetSortedGroups(bool includeInvalid = false);
    /// Whether the player may see the category in this build: its feature gate and new-player gating.
    static bool IsValidCategory(const ResearchCategory* category);
    /// The key of the group in the local data file.
    static std::string GetGroupCacheKey(std::string_view groupUid);

    std::string getName() const override { return text("display_name"_k); }
    double priority() const { return number("priority"_k); }
    /// The uids that it lists.
    std::vector<std::string> categoryUids() const;

    /// Whether it holds a category newer than the one last seen. Without a table, the local data file's.
    bool isNew(const Value& cache = {}) const;
    bool isVisible() const;
    bool isUnlocked() const;
    std::optional<CategoryRow> getLatestCategory() const;
    std::vector<CategoryRow> getValidCategories(bool includeInvalid = false) const;
    std::vector<const class Research*> getGroupResearches(bool excludeInvalid = false) const;
    std::vector<const class Research*> getGroupResearchesWithCategory(std::string_view categoryUid) const;
    Info getGroupResearchesInfo(bool excludeInvalid = false) const;
    Progress getGroupCategoryProgress(std::string_view categoryUid) const;
    /// The valid category with the lowest priority, or else the lowest of all it lists.
    std::optional<CategoryRow> getMostRecentValidCategoryData() const;

private:
    const std::vector<const class Research*>& allResearches() const;

    mutable std::optional<std::vector<const class Research*>> _researches;
};

/// A further kind of research scope. None is accepted in this build.
namespace ResearchScope {
inline bool IsValidScope(std::string_view /*scope*/) {
    return false;
}
inline double GetRequirementValue(const class Research& /*research*/) {
    return 0;
}
} // namespace ResearchScope

/// Registered with the sheets; nothing reads it.
class ResearchSection final : public StaticRecord<ResearchSection> {};

/// Hides trees from players who are new to the game.
class NewPlayerGating {
public:
    /// False only while the player is gated and the tree's reveal conditions fail.
    static bool CheckRequirements(const ResearchCategory& category);
};

/// How other pages open research.
namespace ResearchConstant {

/// The research scene at that category. Rejects with a `reason` of "category_uid_missing" or "category_not_found";
/// otherwise fulfilled once the scene can be used.
Promise<> OpenCategory(const SourceContext& source, std::string_view categoryUid, double percentCompleted = 0,
                       const Value& params = {});

} // namespace ResearchConstant

} // namespace veldrane
