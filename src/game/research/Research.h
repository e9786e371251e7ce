#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"
#include "game/items/BaseBundle.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <map>
#include <optional>

namespace veldrane {

class EmpireResearchSocket;
class SocketType;
class SourceContext;
struct RequirementResult;

/// A technology that is researched level by level. Levels count from 1; 0 is not researched.
///
/// Nothing here is cached: levels, revealed maximums, times and costs are worked out at each call from the sheet, the
/// current city and the research records, so that a new building level or bonus shows in the next answer.
class Research final : public StaticRecord<Research> {
public:
    static constexpr std::string_view kScopeEmpire = "empire";
    static constexpr std::string_view kScopeHero = "hero";
    static constexpr std::string_view kScopeAlliance = "alliance";
    static constexpr int kRESEARCH_REGULAR = 0;
    static constexpr int kRESEARCH_ABILITY_TRAINING = 1;
    static constexpr std::string_view kKeyForHeroLevel = "hero_level";
    /// The server's free research time, in seconds.
    static constexpr double FREE_RESEARCH_TIME = 300;

    /// The first level above another whose rewards are more than power and experience.
    struct RewardAbove {
        CountMap rewards;
        int level = 0;
    };
    /// One record to sort, and the level it carries, if any.
    struct SortEntry {
        const Research* research = nullptr;
        std::optional<double> level;
        /// Filled by Sort().
        std::string sort_name;
    };
    /// A dungeon ability's level row as the player stands with its training.
    struct AbilityEntry {
        int ability_id = 0;
        bool usable = false;
        Fields row;
    };
    struct Abilities {
        std::map<int, AbilityEntry> usable;
        std::map<int, AbilityEntry> unusable;
    };

    /// By uid, or by id written as text. Null when there is none.
    static const Research* Find(std::string_view idOrUid);
    /// The level's row; one that does not exist() when the research or the level is missing.
    static Fields GetLevel(std::string_view idOrUid, int level);
    /// The levels that the current city reveals, at least 1; 0 for an unknown research.
    static int MaxLevelForResearch(std::string_view idOrUid);
    /// Every level, revealed or not; 0 for an unknown research.
    static int GetMaxLevel(std::string_view idOrUid);
    /// In no fixed order.
    static std::vector<const Research*> ResearchesForCategory(std::string_view categoryUid);
    static std::vector<const Research*> GetByResearchCategory(std::string_view categoryUid) {
        return ResearchesForCategory(categoryUid);
    }
    static std::vector<const Research*> GetByType(int type);
    /// The first research among the unit's requirements.
    static const Research* GetUnitResearchByUID(std::string_view unitUid);
    static std::optional<std::string> GetLocalizedName(std::string_view uid);
    static std::optional<RewardAbove> GetResearchRewardAboveLevel(std::string_view uid, int level);
    /// The benefits of those researches, by id, at those levels, added up.
    static CountMap GetResearchBenefits(const std::map<int, int>& levels);
    /// Whole seconds after every bonus; 0 when the research or the level is missing.
    static double GetModifiedResearchTime(const SourceContext& source, std::string_view idOrUid, int level);
    static double ApplySpeedBonuses(const SourceContext& source, double baseTime, const Research& research, int level);
    /// One line for each building that the result lacks.
    static std::vector<Markup> GetRequirementsRML(const RequirementResult& result);
    static std::vector<const Research*> GetSortedAbilityList();
    static Abilities GetAllAbilities();
    /// By name, then by the higher level, then by id. Any order of the input gives the same result.
    static void Sort(std::vector<SortEntry>& entries);
    /// The research scene at that category, or the academy while new-player gating holds.
    static void LinkToResearchPage(const SourceContext& source, std::string_view categoryUid, const Value& params = {});

    std::string getName() const override { return text("display_name"_k); }
    std::string getImage() const override { return text("image_active"_k); }
    std::string localizedName() const;
    int type() const { return integer("type"_k); }
    std::string scope() const { return text("scope"_k); }
    bool isAllianceScope() const { return scope() == kScopeAlliance; }
    std::string getResearchCategoryUID() const { return text("research_category"_k); }
    /// The category's name as the sheet writes it.
    std::string category() const { return text("category"_k); }
    bool isDungeonMastery() const { return type() == kRESEARCH_ABILITY_TRAINING; }
    /// The speed-up item types that alone may be used on it; empty for any.
    std::vector<std::string> cardSpeedupTypes() const;
    int getMaxLevel() const { return levelCount(); }

    /// The level row's field, or the fallback when the row is missing or the field absent or false.
    Value getLevelProperty(int level, Key field, const Value& fallback = {}) const;
    CountMap getBenefits(int level) const { return levelData(level).counts("benefit"_k); }
    CountMap getRequirements(int level) const { return levelData(level).counts("requirements"_k); }
    std::vector<std::string> getOrderedBenefits(int level) const { return levelData(level).texts("ordered_benefit"_k); }
    CountMap getDisplayRewards(int level) const { return levelData(level).counts("display_rewards"_k); }
    CountMap getOriginalResourceCosts(int level) const { return levelData(level).counts("costs"_k); }
    CountMap getBonusRequirements(int level) const { return levelData(level).counts("bonus_reqs"_k); }
    CountMap getSockets(int level) const { return levelData(level).counts("sockets"_k); }
    /// What this level adds over the one before.
    CountMap getDisplayRewardIncrements(int level) const;
    CountMap getBenefitIncrements(int level) const;

    /// Empty while advanced speed-ups are off.
    std::vector<std::string> speedupTiers(int level) const;
    std::optional<std::string> getMaxSpeedupTier(int level) const;

    /// After bonuses, by the sheet's keys.
    CountMap getResearchCosts(const SourceContext& source, int level) const;
    CountMap getItemCosts(const SourceContext& source, int level) const;
    CountMap getCurrencyCosts(const SourceContext& source, int level) const;
    ExtraBonuses _getCostBonuses(std::string_view resourceName, std::optional<std::string_view> subType = {}) const;

    RequirementAnswer meetsRequirement(double requirement) const override;
    std::string getRequirementDesc(const RequirementAnswer& answer) const;

    /// The ability that a dungeon training research trains.
    std::optional<std::string> getAbilityUID() const;

    /// The socket types of the highest revealed level.
    std::vector<const SocketType*> getAllSockets() const;
    /// By socket type id; null for an empty socket.
    std::map<int, Ref<EmpireResearchSocket>> getAvailableEmpireResearchSockets() const;
    bool hasSameGemTypeEmbedded(int gemId) const;
};

/// The content of a bundle item that grants research levels.
class ResearchBundle final : public StaticRecord<ResearchBundle, BaseBundle> {
public:
    static constexpr std::string_view OPERATION_ADD = "ADD";
    static constexpr std::string_view OPERATION_SET = "SET";

    /// Only while no research runs.
    bool isUsable() const override;
    Details getFormattedDetails(const SourceContext* source_context) const override;

private:
    bool numbersItsLevels() const override { return false; }
};

} // namespace veldrane
