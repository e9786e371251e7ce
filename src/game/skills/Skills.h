#pragma once

#include "framework/data/StaticData.h"

#include <algorithm>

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

class HeroSkill final : public StaticRecord<HeroSkill, SkillBase> {
public:
    int getHeroLevelReq(int level) const { return levelData(level).integer("req_level"_k); }
    std::string hero_definition_uid() const { return text("hero_definition_uid"_k); }
    std::string ascended_type() const { return text("ascended_type"_k); }
    bool isAscendedType() const { return !ascended_type().empty(); }
    /// The ascended level that a level asks for; 0 when none.
    int getAscendedReqLevel(int level) const { return levelData(level).integer("ascended_req_level"_k); }
    /// 1 for a level without a row.
    double pointCost(int level) const { return levelData(level).number("point_cost"_k, 1); }
    double getPointCost(int level) const { return pointCost(level); }
    /// The type name, such as "Hero".
    std::string type() const { return text("type"_k); }
    /// A level without a row counts its own number.
    double cumulativePointCost(int level) const {
        const Fields row = levelData(level);
        return row.exists() ? row.number("cumulative_point_cost"_k) : level;
    }
    /// Whether any skill of that kind (or of no kind, under "herodef_default") has that type.
    static bool HeroHasSkillType(std::string_view definitionUid, std::string_view typeName) {
        for (const HeroSkill* skill : GetAll()) {
            const std::string kind = skill->hero_definition_uid();
            if ((kind.empty() ? std::string_view("herodef_default") : std::string_view(kind)) == definitionUid &&
                skill->type() == typeName)
                return true;
        }
        return false;
    }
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

    /// Whether any skill of that beast kind has that type name.
    static bool BeastHasSkillType(std::string_view beastUid, std::string_view typeName) {
        for (const BeastSkill* skill : GetAll()) {
            if (skill->beast_definition_uid() == beastUid && skill->type() == typeName)
                return true;
        }
        return false;
    }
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

namespace HeroSkillHeaderVariant {
/// Whether the skill purchase view is pushed as a page rather than opened as a modal.
inline constexpr bool PUSH_POPUP = false;
} // namespace HeroSkillHeaderVariant

} // namespace veldrane
