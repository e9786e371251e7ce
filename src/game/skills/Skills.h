#pragma once

#include "framework/data/StaticData.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace veldrane {

/// What the skills of heroes, beasts and the player have in common.
class SkillBase : public StaticData {
public:
    int getMaxLevel() const { return levelCount(); }
    std::string getLevelImage(int level) const { return levelData(level).text("image"_k); }
    CountMap getBenefits(int level) const { return levelData(level).counts("benefit"_k); }
    CountMap getRequirements(int level) const { return levelData(level).counts("requirements"_k); }

    /// For each requirement, the most that any level up to this one asks.
    CountMap getRequirementsForSkill(int level) const {
        CountMap highest;
        for (int each = 1; each <= std::min(level, levelCount()); ++each) {
            for (const auto& [uid, required] : getRequirements(each))
                highest[uid] = std::max(highest[uid], required);
        }
        return highest;
    }
};

class Hero;

class HeroSkill final : public StaticRecord<HeroSkill, SkillBase> {
public:
    /// A skill without a kind belongs to this one.
    static constexpr std::string_view kDefaultDefinition = "herodef_default";

    int getHeroLevelReq(int level) const { return levelData(level).integer("req_level"_k); }
    std::string hero_definition_uid() const { return text("hero_definition_uid"_k); }
    /// The type id of the ascended tree the skill belongs to, as text; empty when none.
    std::string ascended_type() const { return text("ascended_type"_k); }
    std::string feature() const { return text("feature"_k); }
    std::string unlock_group() const { return text("unlock_group"_k); }
    std::string locked_image() const { return text("locked_image"_k); }
    int hide_until_level() const { return integer("hide_until_level"_k); }
    int hide_until_ascended_level() const { return integer("hide_until_ascended_level"_k); }
    /// Whether the hero category of the skill's `ascended_type` is an ascended tree.
    bool isAscendedType() const;
    /// The ascended level that a level asks for; 0 when none.
    int getAscendedReqLevel(int level) const { return levelData(level).integer("ascended_req_level"_k); }
    /// 1 for a level without a row.
    double pointCost(int level) const { return levelData(level).number("point_cost"_k, 1); }
    double getPointCost(int level) const { return pointCost(level); }
    /// The type name, such as "Hero".
    std::string type() const { return text("type"_k); }
    /// A level without a row counts its own number.
    double getCumulativePointCost(int level) const {
        if (level <= 0)
            return 0;
        const Fields row = levelData(level);
        return row.exists() && row.has("cumulative_point_cost"_k) ? row.number("cumulative_point_cost"_k) : level;
    }
    double getPointCostBetween(int from, int to) const {
        return getCumulativePointCost(to) - getCumulativePointCost(from);
    }
    double getTotalPointCostForAllLevels() const { return getCumulativePointCost(getMaxLevel()); }

    struct DisplayRequiredLevel {
        std::string level;
        /// Set when the level must also be completed.
        std::optional<std::string> completed;
    };
    /// The parts of `display_lvl_req`; none when it is empty.
    std::optional<DisplayRequiredLevel> GetDisplayRequiredLevel() const;
    /// Whether the hero meets the level that the skill shows as required.
    bool CheckRequirements(const Hero& hero) const;
    /// Whether the hero's level (or the given one) is below what that level of the skill (row 1 without one) asks.
    bool levelLocked(const Hero* hero, std::optional<int> heroLevel = {}, std::optional<int> skillLevel = {}) const;
    /// Only skills of an ascended tree lock this way.
    bool ascendLevelLocked(int ascendedLevel, std::optional<int> skillLevel = {}) const;
    /// Whether the node may show for the hero at its level (or ascended level, for an ascended skill).
    bool isVisible(const Hero* hero) const;

    /// The uids of the skills of each type name (`SkillsPerType`).
    static std::map<std::string, std::set<std::string>, std::less<>> GetSkillsPerType();
    /// The type names that each kind has skills in, a skill without a kind counting for "herodef_default"; no fallback.
    static std::map<std::string, std::set<std::string>, std::less<>> HeroToType();
    /// The most each other skill is asked for by the levels up to that one of the skill; nothing for an unknown skill.
    static std::optional<CountMap> GetCumulativeReqs(int skillId, int level) {
        const HeroSkill* skill = Get(skillId);
        return skill ? std::optional(skill->getRequirementsForSkill(level)) : std::nullopt;
    }
    /// What every level of every skill of that type costs, the skills behind a closed gate left out; fixed on the
    /// first question.
    static double GetTotalPointsForTree(std::string_view typeName);
    /// The row of that level of the skill of that uid; one that does not exist() when there is none.
    static Fields GetLevel(std::string_view uid, int level) {
        const HeroSkill* skill = Get(uid);
        return skill ? skill->levelData(level) : Fields();
    }
    static int MaxLevelForSkill(std::string_view idOrUid) {
        const HeroSkill* skill = Get(idOrUid);
        return skill ? skill->getMaxLevel() : 0;
    }
    /// Whether any skill of that kind has that type; a kind without skills answers for "herodef_default".
    static bool HeroHasSkillType(std::string_view definitionUid, std::string_view typeName);
    /// Forgets the types of each kind, which follow the gates.
    static void InvalidateCachedData();
    /// A changed sheet changes the types of each kind too.
    static void Load() { InvalidateCachedData(); }
};

class BeastSkill final : public StaticRecord<BeastSkill, SkillBase> {
public:
    std::string beast_definition_uid() const { return text("beast_definition_uid"_k); }
    std::string type() const { return text("type"_k); }
    int getRequirementLevel(int level) const { return levelData(level).integer("req_level"_k); }
    /// 0 for a level without a row: every caller adds it to a point count.
    double getPointCost(int level) const { return levelData(level).number("point_cost"_k); }

    /// Whether the beast of the current city meets that level's beast level and skill requirements.
    bool checkLevelReqs(int beastId, int level) const;
    struct Reach {
        /// The last level taken; the given level when none.
        int level = 0;
        /// What the levels taken cost.
        double points = 0;
    };
    /// How far the skill can go, level by level above the given one, within the points.
    Reach checkReqForMultipleLevels(int beastId, int skillLevel, double maxPoints) const;

    std::string locked_image() const { return text("locked_image"_k); }
    std::string description() const { return text("description"_k); }
    /// Whether the beast category of the skill's type is an ascended tree.
    bool isAscendedType() const;
    static int MaxLevelForSkill(std::string_view idOrUid) {
        const BeastSkill* skill = Get(idOrUid);
        return skill ? skill->getMaxLevel() : 0;
    }
    static std::optional<CountMap> GetCumulativeReqs(int skillId, int level) {
        const BeastSkill* skill = Get(skillId);
        return skill ? std::optional(skill->getRequirementsForSkill(level)) : std::nullopt;
    }

    /// Whether any skill of that beast kind has that type name.
    static bool BeastHasSkillType(std::string_view beastUid, std::string_view typeName);
    static void InvalidateCachedData() { HeroSkill::InvalidateCachedData(); }
    static void Load() { InvalidateCachedData(); }
};

class PlayerSkillCategory;
class PlayerSkillProgression;

class PlayerSkill final : public StaticRecord<PlayerSkill, SkillBase> {
public:
    int getPlayerLevelReq(int level) const { return levelData(level).integer("req_level"_k, 1); }
    /// 0 for a level without a row.
    double getPointCost(int level) const { return levelData(level).number("point_cost"_k); }
    using StaticData::getImage;
    std::string getImage(int level) const { return levelData(level).text("image"_k); }
    std::string type() const { return text("type"_k); }
    bool isAbilitySkill() const { return flag("is_ability_skill"_k); }
    std::string locked_image() const { return text("locked_image"_k); }
    std::string description() const { return text("description"_k); }
    static int MaxLevelForSkill(std::string_view idOrUid) {
        const PlayerSkill* skill = Get(idOrUid);
        return skill ? skill->getMaxLevel() : 0;
    }
    static Fields GetLevel(std::string_view uid, int level) {
        const PlayerSkill* skill = Get(uid);
        return skill ? skill->levelData(level) : Fields();
    }
    static std::optional<CountMap> GetCumulativeReqs(int skillId, int level) {
        const PlayerSkill* skill = Get(skillId);
        return skill ? std::optional(skill->getRequirementsForSkill(level)) : std::nullopt;
    }
    /// For skill ids and their levels, the summed benefits; ids that name no skill are left out.
    static CountMap GetSkillBenefits(const std::map<int, int>& levels);
    const PlayerSkillCategory* getSkillCategory() const;
    const PlayerSkillProgression* getProgression() const;
    /// What every level from that one to the top costs together.
    double getCummulativeCostFrom(int startLevel) const {
        double total = 0;
        for (int level = std::max(startLevel, 1); level <= getMaxLevel(); ++level)
            total += getPointCost(level);
        return total;
    }
};

class UserAbility;

/// An ability that player skills unlock.
class AbilityDef final : public StaticRecord<AbilityDef> {
public:
    /// Builds the map from requirement uids to the abilities they unlock, once.
    static void BuildReqMap();
    /// The ids of the abilities that the requirement uid unlocks.
    static std::vector<int> GetForConnectedIds(std::string_view reqUid);
    /// The player's record of the ability, keyed by the current city and the ability id.
    static Ref<UserAbility> GetUserAbility(int abilityId);
    Ref<UserAbility> getUserAbility() const { return GetUserAbility(id()); }
};

/// The texts of skill bonuses.
namespace Skill {
enum class Type { Integer = 0, Percent = 1, Time = 2 };
/// "+" before a positive value; a value that is not a number counts 0.
std::string FormatBonus(const Value& bonus, const Value& bonusType);
} // namespace Skill

} // namespace veldrane
